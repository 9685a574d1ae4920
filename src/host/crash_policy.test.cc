/*
 * Runs CrashPolicy on a clock set by hand, so a minute passes without waiting, and checks the log
 * text for both outcomes. Each case replays a list of times and compares the whole series of
 * answers.
 */
#include "host/crash_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiosk::host {
namespace {

using std::chrono::seconds;
using Time = std::chrono::steady_clock::time_point;

TEST(CrashPolicy, GivesUpOnTheThirdEndWithinAMinute) {
  // An end exactly 60 seconds old still counts: after 0 and 30, an end at 60 gives up, while one
  // at 61 drops the first and reloads. With 0, 50, 100, 105, the end at 100 drops 0 and leaves
  // two; at 105, 50 is still inside, so three remain.
  struct {
    const char* name;
    std::vector<int> ends;  // seconds since the start, in order
    std::vector<AfterCrash> expected;
  } cases[] = {
      {"one end", {0}, {AfterCrash::Reload}},
      {"three at once", {0, 0, 0}, {AfterCrash::Reload, AfterCrash::Reload, AfterCrash::GiveUp}},
      {"third exactly a minute after the first",
       {0, 30, 60},
       {AfterCrash::Reload, AfterCrash::Reload, AfterCrash::GiveUp}},
      {"third just over a minute after the first",
       {0, 30, 61},
       {AfterCrash::Reload, AfterCrash::Reload, AfterCrash::Reload}},
      {"spread out, then three close",
       {0, 100, 200, 210, 220},
       {AfterCrash::Reload, AfterCrash::Reload, AfterCrash::Reload, AfterCrash::Reload, AfterCrash::GiveUp}},
      {"the window slides",
       {0, 50, 100, 105},
       {AfterCrash::Reload, AfterCrash::Reload, AfterCrash::Reload, AfterCrash::GiveUp}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Time now{};
    // The clock reads now by reference, so each assignment below moves the policy's time. A new
    // policy per case starts with no ends.
    CrashPolicy policy([&now] { return now; });
    std::vector<AfterCrash> seen;
    for (int at : c.ends) {
      now = Time{} + seconds(at);
      seen.push_back(policy.on_end());
    }
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(CrashPolicy, LogTextSaysWhyAndWhatFollows) {
  EXPECT_EQ(crash_log_text("plantage", AfterCrash::Reload),
            "La page d'administration s'est arrêtée (plantage) : elle est rechargée");
  EXPECT_EQ(crash_log_text("mémoire dépassée", AfterCrash::GiveUp),
            "La page d'administration s'est arrêtée (mémoire dépassée) trop souvent : elle n'est plus rechargée");
}

}  // namespace
}  // namespace kiosk::host
