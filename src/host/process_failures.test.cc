/*
 * Checks the failure rules against a clock the tests move by hand, so that spacing between
 * failures is exact and nothing sleeps. Each test feeds kinds into one ProcessFailureRules, whose
 * counts carry over from one call to the next within that test. Both the chosen action and, where
 * it matters, the French log text are compared.
 */
#include "host/process_failures.h"

#include <gtest/gtest.h>

namespace kiosk::host {
namespace {

using namespace std::chrono_literals;

class ProcessFailures : public testing::Test {
 protected:
  // The rules read this through the lambda at the time of each call, so advancing it between calls
  // is enough to age earlier failures.
  std::chrono::steady_clock::time_point now{};
  ProcessFailureRules rules{[this] { return now; }};
};

TEST_F(ProcessFailures, EachKindHasItsAnswer) {
  struct {
    ProcessFailure kind;
    AfterFailure after;
    std::string_view log;
  } cases[] = {
      {ProcessFailure::RenderExited, AfterFailure::Reload,
       "La page d'administration s'est arrêtée (processus de la page arrêté) : elle est rechargée"},
      {ProcessFailure::GpuExited, AfterFailure::Log,
       "Le web view a perdu un processus (processus graphique arrêté) : la page continue"},
      {ProcessFailure::UtilityExited, AfterFailure::Log,
       "Le web view a perdu un processus (processus utilitaire arrêté) : la page continue"},
      {ProcessFailure::FrameRenderExited, AfterFailure::Log,
       "Le web view a perdu un processus (processus d'un cadre arrêté) : la page continue"},
      {ProcessFailure::OtherExited, AfterFailure::Log,
       "Le web view a perdu un processus (processus auxiliaire arrêté) : la page continue"},
      {ProcessFailure::BrowserExited, AfterFailure::NewEnvironment,
       "La page d'administration s'est arrêtée (processus du navigateur arrêté) : elle est rechargée"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    now += 10min;  // each alone: the give-up rule stays out of the way
    FailureResponse response = rules.on_failure(c.kind);
    EXPECT_EQ(response.after, c.after);
    EXPECT_EQ(response.log, c.log);
  }
}

// Trace: the first hang counts at 0 s, five repeats up to 5 s do not, then a finished load makes
// the next hang the second and another the third, which gives up.
TEST_F(ProcessFailures, AHangCountsOnceHoweverOftenItIsReported) {
  EXPECT_EQ(rules.on_failure(ProcessFailure::RenderUnresponsive).after, AfterFailure::Reload);
  for (int report = 0; report < 5; ++report) {
    now += 1s;
    FailureResponse again = rules.on_failure(ProcessFailure::RenderUnresponsive);
    EXPECT_EQ(again.after, AfterFailure::Nothing);
    EXPECT_EQ(again.log, "");
  }
  rules.document_loaded();
  EXPECT_EQ(rules.on_failure(ProcessFailure::RenderUnresponsive).after, AfterFailure::Reload);
  rules.document_loaded();
  // The third counted end within a minute: had the repeated reports counted, this came sooner.
  EXPECT_EQ(rules.on_failure(ProcessFailure::RenderUnresponsive).after, AfterFailure::GiveUp);
}

TEST_F(ProcessFailures, OnlyThePagesAndTheBrowsersEndsCountTowardsGivingUp) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rules.on_failure(ProcessFailure::GpuExited).after, AfterFailure::Log);
  EXPECT_EQ(rules.on_failure(ProcessFailure::RenderExited).after, AfterFailure::Reload);
  EXPECT_EQ(rules.on_failure(ProcessFailure::BrowserExited).after, AfterFailure::NewEnvironment);
  // The ten GPU exits above left no mark: this is the third counted end, after one page exit and
  // one browser exit.
  FailureResponse third = rules.on_failure(ProcessFailure::RenderExited);
  EXPECT_EQ(third.after, AfterFailure::GiveUp);
  EXPECT_EQ(third.log,
            "La page d'administration s'est arrêtée (processus de la page arrêté) trop souvent : elle n'est plus "
            "rechargée");
  // Once the window has passed, the earlier ends no longer weigh, so even a verdict to give up is
  // followed by a reload.
  now += CrashPolicy::kWindow + 1s;
  EXPECT_EQ(rules.on_failure(ProcessFailure::RenderExited).after, AfterFailure::Reload);
}

}  // namespace
}  // namespace kiosk::host
