// The command-line actions on the data folder's record, for installers: the history of saves,
// restoring a version, exporting the record and importing one. Each runs beside a serving
// service safely: SQLite's locking orders them with its saves, which then serve the result.
#pragma once
#include <filesystem>
#include <iosfwd>

#include "command_line.h"

namespace kiosk::config_service {

// Runs `options.command` on the file in `data_dir`: what it did on `out`, problems on `err`.
// The exit status: 0 done, 1 refused or failed (nothing stored then).
int run_record_command(const Options& options, const std::filesystem::path& data_dir, std::ostream& out,
                       std::ostream& err);

}  // namespace kiosk::config_service
