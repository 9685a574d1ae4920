// Where the ticket file goes and which outside program prints it, per platform. Pure
// functions, so each platform's exact command is checked on every platform.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "platform/process_run.h"

namespace kiosk::ticket {

struct PrintLaunch {
  std::string program;            // a full path, or found through the system's usual search for programs
  std::vector<std::string> args;  // each passed as one argument
  std::string folder = {};        // where it starts; empty: the current folder
};

// Windows: PowerShell, by its full path in `system_folder` (System32), started in the program's
// folder, starts the PDF reader of the resources folder there, which prints
// "$env:TEMP\test.pdf" on the default printer.
PrintLaunch powershell_print_launch(const std::string& system_folder, const std::string& program_folder);

// Elsewhere: CUPS `lp` reads the ticket cut to its content (`page_height_mm` tall) from its
// standard input and sends it to the default printer at 1:1, at the top of the paper: a roll
// printer feeds that length of its 80 mm roll; a sheet printer keeps its own paper
// (see docs/printing.md).
platform::ProgramCall lp_print_call(double page_height_mm);

// The roll the ticket's 72.07 mm (576 dots at 203 dpi) are printed on, and the blank fed above
// the first line and below the last (a sheet printer cannot print its top 4 to 5 mm).
inline constexpr double kRollWidthMm = 80;
inline constexpr double kRollMarginMm = 5;
// `lp` hands the job to CUPS and ends at once; it is never waited for longer than this.
inline constexpr std::chrono::milliseconds kLpLimit{5000};

// The log lines that tell how `lp` ended: "Impression réussie" once the job is queued, else
// "[ERROR] Echec impression" followed by lp's own message, one line each.
std::vector<std::string> lp_log_lines(const platform::Finished& finished);

// A queue that takes jobs but is stopped (`cupsdisable`, or stopped by its backend) keeps the
// ticket without a word from lp: `lpstat -p` on the queue lp named tells. The queue, from lp's
// "request id is <queue>-<number> (…)", or empty when lp said none.
std::string lp_job_queue(const std::string& lp_output);
platform::ProgramCall lpstat_call(const std::string& queue);
// The log line for a stopped queue, from what lpstat (in the C locale) said; empty when it is
// not stopped.
std::vector<std::string> stopped_queue_lines(const platform::Finished& lpstat);

// "test.pdf" in `temp_folder`, with the platform's separator.
std::string windows_ticket_path(const std::string& temp_folder);
std::string posix_ticket_path(const std::string& temp_folder);

// This platform's file.
std::string ticket_path(const std::string& temp_folder);

}  // namespace kiosk::ticket
