// Test fixture for the payment binding: installs a build of our terminal simulator in a
// temporary resources folder, points it at a scenario, and reads back its call log. The same
// tests run on Linux and, with the simulator built as a Windows library, on Windows.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "payment/payment_library.h"
#include "payment/terminal_check.h"
#include "platform/error_log.h"
#include "platform/paths.h"

namespace kiosk::payment {

// A path the build gives in UTF-8 (a checkout's folders may hold accents), read as UTF-8 on
// Windows too, where a narrow path would be read in the system's code page.
inline std::filesystem::path utf8_path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The environment that the simulator reads (through the same C runtime on Windows).
inline void set_env(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}
inline void unset_env(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, "");  // an empty value removes the variable
#else
  ::unsetenv(name);
#endif
}
inline int process_id() {
#ifdef _WIN32
  return ::_getpid();
#else
  return ::getpid();
#endif
}

// The load failure for a missing library, or a file that is not one: the loader's description
// on each platform (dlopen's names the path and the cause; Windows' is fixed).
#ifdef _WIN32
inline std::string missing_library_text(const std::string&) {
  return "Erreur lors du chargement de la dll : LoadLibraryExW failed";
}
inline std::string not_a_library_text(const std::string&) {
  return "Erreur lors du chargement de la dll : LoadLibraryExW failed";
}
#else
inline std::string missing_library_text(const std::string& path) {
  return "Erreur lors du chargement de la dll : dlopen failed: " + path +
         ": cannot open shared object file: No such file or directory";
}
inline std::string not_a_library_text(const std::string& path) {
  return "Erreur lors du chargement de la dll : dlopen failed: " + path + ": invalid ELF header";
}
#endif

class SimulatorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("kiosk-payment-" + std::to_string(process_id()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    previous_sink_ = platform::set_log_sink([this](std::string_view line) { log_.emplace_back(line); });
    set_env("KIOSK_TERMINAL_DELAYS", "0");
    unset_env("KIOSK_TERMINAL_SCENARIO");
    use_folder("run");
  }

  void TearDown() override {
    platform::set_log_sink(std::move(previous_sink_));
    unset_env("KIOSK_TERMINAL_CALL_LOG");
    unset_env("KIOSK_TERMINAL_SCENARIO");
    unset_env("KIOSK_TERMINAL_DELAYS");
    std::filesystem::remove_all(root_);
  }

  // Windows logs the loader's error code before a failed load's own line (that line's text is
  // checked in platform_win32.test.cc): the binding's tests read the lines after it.
  void drop_loader_line() {
#ifdef _WIN32
    if (!log_.empty() && log_.front().starts_with("[ERROR] LoadLibraryExW(")) log_.erase(log_.begin());
#endif
  }

  // A fresh folder for one run: its resources folder, call log and scenario file. The run's
  // name becomes the folder's, without the characters Windows refuses in a name.
  void use_folder(std::string name) {
    for (char& c : name)
      if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
    folder_ = root_ / name;
    std::filesystem::create_directories(folder_);
    paths_.resources_folder = (folder_ / "resources" / "").string();  // ends with the separator
    call_log_ = folder_ / "calls.jsonl";
    set_env("KIOSK_TERMINAL_CALL_LOG", call_log_.string());
    log_.clear();
  }

  // Copies the built library `built` in as the resources folder's payment library.
  void install(const std::string& built) {
    std::filesystem::create_directories(paths_.resources_folder);
    std::filesystem::copy_file(utf8_path(built), payment_library_path(paths_),
                               std::filesystem::copy_options::overwrite_existing);
  }

  void use_scenario(const std::string& json_text) {
    std::filesystem::path file = folder_ / "scenario.json";
    std::ofstream(file, std::ios::binary) << json_text;
    set_env("KIOSK_TERMINAL_SCENARIO", file.string());
  }

  // The terminal test with a pause that only notes itself in the call log, so the order of
  // pauses among the library's calls can be checked.
  host::Outcome run(const TerminalCheckInput& input) {
    return run_terminal_check(payment_library_path(paths_), input, [this](std::chrono::milliseconds pause) {
      std::ofstream(call_log_, std::ios::app)
          << nlohmann::json{{"call", "pause"}, {"args", nlohmann::json::array({pause.count()})}}.dump() << "\n";
    });
  }

  // The call log, one record per line; empty when the library was never loaded.
  std::vector<nlohmann::json> calls() const {
    std::vector<nlohmann::json> records;
    std::ifstream file(call_log_);
    for (std::string line; std::getline(file, line);) records.push_back(nlohmann::json::parse(line));
    return records;
  }

  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::filesystem::path call_log_;
  platform::Paths paths_;
  std::vector<std::string> log_;
  platform::LogSink previous_sink_;
};

}  // namespace kiosk::payment
