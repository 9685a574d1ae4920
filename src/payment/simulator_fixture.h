// Test fixture for the payment binding: installs a build of our terminal simulator in a
// temporary resources folder, points it at a scenario, and reads back its call log.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "payment/payment_library.h"
#include "payment/terminal_test.h"
#include "platform/error_log.h"
#include "platform/paths.h"

namespace kiosk::payment {

class SimulatorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("kiosk-payment-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    previous_sink_ = platform::set_log_sink([this](std::string_view line) { log_.emplace_back(line); });
    ::setenv("KIOSK_TERMINAL_DELAYS", "0", 1);
    ::unsetenv("KIOSK_TERMINAL_SCENARIO");
    use_folder("run");
  }

  void TearDown() override {
    platform::set_log_sink(std::move(previous_sink_));
    ::unsetenv("KIOSK_TERMINAL_CALL_LOG");
    ::unsetenv("KIOSK_TERMINAL_SCENARIO");
    ::unsetenv("KIOSK_TERMINAL_DELAYS");
    std::filesystem::remove_all(root_);
  }

  // A fresh folder for one run: its resources folder, call log and scenario file.
  void use_folder(const std::string& name) {
    folder_ = root_ / name;
    std::filesystem::create_directories(folder_);
    paths_.resources_folder = (folder_ / "resources").string() + "/";
    call_log_ = folder_ / "calls.jsonl";
    ::setenv("KIOSK_TERMINAL_CALL_LOG", call_log_.c_str(), 1);
    log_.clear();
  }

  // Copies the built library `built` in as the resources folder's payment library.
  void install(const std::string& built) {
    std::filesystem::create_directories(paths_.resources_folder);
    std::filesystem::copy_file(built, payment_library_path(paths_), std::filesystem::copy_options::overwrite_existing);
  }

  void use_scenario(const std::string& json_text) {
    std::filesystem::path file = folder_ / "scenario.json";
    std::ofstream(file, std::ios::binary) << json_text;
    ::setenv("KIOSK_TERMINAL_SCENARIO", file.c_str(), 1);
  }

  // The terminal test with a pause that only notes itself in the call log, so the order of
  // pauses among the library's calls can be checked.
  host::Outcome run(const TerminalTestInput& input) {
    return run_terminal_test(payment_library_path(paths_), input, [this](std::chrono::milliseconds pause) {
      std::ofstream(call_log_, std::ios::app)
          << nlohmann::json{{"call", "pause"}, {"args", {pause.count()}}}.dump() << "\n";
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
