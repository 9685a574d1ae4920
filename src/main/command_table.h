// The program's seven commands, in one table for the dispatcher.
#pragma once
#include <functional>

#include "host/command.h"
#include "images/image_commands.h"
#include "platform/paths.h"

namespace kiosk {

// `images` must outlive the table; `quit` ends the program and never returns.
host::CommandTable make_command_table(const images::ImageCommands& images, const platform::Paths& paths,
                                      std::function<void()> quit);

}  // namespace kiosk
