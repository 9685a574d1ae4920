#include "ticket/printing.h"

namespace kiosk::ticket {

PrintLaunch powershell_print_launch() {
  // PowerShell expands $env:TEMP itself; the backtick-escaped quotes keep a path with spaces
  // one argument of the reader.
  return {
      "powershell",
      {R"(Start-Process -FilePath "resources\SumatraPDF.exe" -ArgumentList "-print-to-default `"$env:TEMP\test.pdf`"" -PassThru)"}};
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
PrintLaunch print_launch(const std::string&) { return powershell_print_launch(); }
#else
std::string ticket_path(const std::string& temp_folder) { return posix_ticket_path(temp_folder); }
PrintLaunch print_launch(const std::string& pdf_path) { return lp_print_launch(pdf_path); }
#endif

}  // namespace kiosk::ticket
