// Writing the ticket file: created when absent, emptied when present, then written whole.
#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace kiosk::ticket {

// A symbolic link at `path` is never written through (the temporary folder may be shared).
std::error_code write_ticket_file(const std::string& path, std::string_view bytes);

}  // namespace kiosk::ticket
