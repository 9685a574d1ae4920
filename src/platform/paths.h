// The fixed places the commands use, filled once at start-up so tests can point
// every command at temporary folders.
#pragma once
#include <string>

namespace kiosk::platform {

struct Paths {
  std::string image_folder;      // ends with the separator: a name is appended as is
  std::string resources_folder;  // payment library and helper programs
  std::string fonts_folder;      // LiberationSans TrueType files
  std::string temp_folder;       // where the test ticket is written
};

// The installed program's paths on this platform. Linux: throws when the user has no data
// folder of their own (neither HOME nor XDG_DATA_HOME), and makes the ticket's private folder.
Paths default_paths();

// The folder of the running program, and the system folder (Windows: System32), both without a
// trailing separator; empty when the system cannot tell or has none (POSIX: no system folder).
std::string program_folder();
std::string system_folder();

// The last component of a full path as the system writes it (Windows: after the last backslash
// or slash); the whole text when there is no separator.
std::string file_name_of(const std::string& path);

}  // namespace kiosk::platform
