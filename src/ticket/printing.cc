#include "ticket/printing.h"

#include <cctype>
#include <cmath>
#include <regex>
#include <sstream>

namespace kiosk::ticket {

PrintLaunch powershell_print_launch(const std::string& system_folder, const std::string& program_folder) {
  // PowerShell expands $env:TEMP itself; the backtick-escaped quotes keep a path with spaces
  // one argument of the reader. It is not in System32 itself, so its bare name would be found
  // along PATH; and the line names the reader relative to the folder PowerShell starts in.
  return {
      system_folder + "\\WindowsPowerShell\\v1.0\\powershell.exe",
      {R"(Start-Process -FilePath "resources\SumatraPDF.exe" -ArgumentList "-print-to-default `"$env:TEMP\test.pdf`"" -PassThru)"},
      program_folder};
}

platform::ProgramCall lp_print_call(double page_height_mm) {
  // media: the roll cut at the content's length (queues without custom sizes keep their own
  // paper); position: pdftopdf puts a page smaller than the paper at the top, not in the middle;
  // print-scaling: never enlarged to a sheet's width nor shrunk. No file: lp reads standard input.
  // Tenths of a millimetre, written without the locale (GTK sets one whose decimal mark may be a comma).
  const long tenths = std::lround(std::ceil(page_height_mm * 10 - 1e-6));
  std::string media = "media=Custom." + std::to_string(std::lround(kRollWidthMm)) + "x" + std::to_string(tenths / 10) +
                      "." + std::to_string(tenths % 10) + "mm";
  return {.program = "lp",
          .args = {"-t", "Ticket de test", "-o", media, "-o", "position=top", "-o", "print-scaling=none"},
          .environment = {},
          .input = {}};
}

std::vector<std::string> lp_log_lines(const platform::Finished& finished) {
  if (finished.in_time && finished.exit_status == 0) return {"Impression réussie"};
  std::vector<std::string> lines = {"[ERROR] Echec impression"};
  if (!finished.in_time)
    lines.push_back("[ERROR] lp n'a pas répondu en " + std::to_string(kLpLimit.count() / 1000) + " s : arrêté");
  std::istringstream said(finished.errors.empty() ? finished.output : finished.errors);
  for (std::string line; std::getline(said, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty()) lines.push_back("[ERROR] " + line);
  }
  if (lines.size() == 1) lines.push_back("[ERROR] lp a échoué (code " + std::to_string(finished.exit_status) + ")");
  return lines;
}

std::string lp_job_queue(const std::string& lp_output) {
  static const std::regex request(R"((\S+)-[0-9]+ \()");
  std::smatch match;
  return std::regex_search(lp_output, match, request) ? match[1].str() : std::string();
}

// Its words are read, so they are asked for untranslated.
platform::ProgramCall lpstat_call(const std::string& queue) {
  return {.program = "lpstat", .args = {"-p", queue}, .environment = {"LC_ALL=C"}, .input = {}};
}

std::vector<std::string> stopped_queue_lines(const platform::Finished& lpstat) {
  static const std::regex disabled(R"(^printer \S+ disabled)");
  if (!lpstat.in_time || lpstat.exit_status != 0 || !std::regex_search(lpstat.output, disabled)) return {};
  // "printer Recu disabled since … -" and, indented below, the queue's message: one line.
  std::string said;
  std::istringstream lines(lpstat.output);
  for (std::string line; std::getline(lines, line);) {
    std::size_t first = line.find_first_not_of(" \t\r");
    std::size_t last = line.find_last_not_of(" \t\r");
    if (first != std::string::npos) said += (said.empty() ? "" : " ") + line.substr(first, last - first + 1);
  }
  return {"[ERROR] Impression en attente, file arrêtée : " + said};
}

std::string windows_ticket_path(const std::string& temp_folder) { return temp_folder + "\\test.pdf"; }

std::string posix_ticket_path(const std::string& temp_folder) {
  return temp_folder.ends_with('/') ? temp_folder + "test.pdf" : temp_folder + "/test.pdf";
}

#ifdef _WIN32
std::string ticket_path(const std::string& temp_folder) { return windows_ticket_path(temp_folder); }
#else
std::string ticket_path(const std::string& temp_folder) { return posix_ticket_path(temp_folder); }
#endif

}  // namespace kiosk::ticket
