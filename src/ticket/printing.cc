#include "ticket/printing.h"

#include "platform/paths.h"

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

PrintLaunch lp_print_launch(const std::string& pdf_path) {
  // A relative path that begins with "-" would read as an option of lp.
  return {"lp", {pdf_path.starts_with('/') ? pdf_path : "./" + pdf_path}};
}

std::string windows_ticket_path(const std::string& temp_folder) { return temp_folder + "\\test.pdf"; }

std::string posix_ticket_path(const std::string& temp_folder) {
  return temp_folder.ends_with('/') ? temp_folder + "test.pdf" : temp_folder + "/test.pdf";
}

#ifdef _WIN32
std::string ticket_path(const std::string& temp_folder) { return windows_ticket_path(temp_folder); }
PrintLaunch print_launch(const std::string&) {
  return powershell_print_launch(platform::system_folder(), platform::program_folder());
}
#else
std::string ticket_path(const std::string& temp_folder) { return posix_ticket_path(temp_folder); }
PrintLaunch print_launch(const std::string& pdf_path) { return lp_print_launch(pdf_path); }
#endif

}  // namespace kiosk::ticket
