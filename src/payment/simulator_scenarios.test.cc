// The scenario files we ship with the terminal simulator, and what it does with a file it
// cannot use, seen through the binding.
#include <gtest/gtest.h>

#include "payment/simulator_test_support.h"

namespace kiosk::payment {
namespace {

using nlohmann::json;

// The scenario file decides what each run meets, so one input serves every case.
const TerminalCheckInput kInput{"http://127.0.0.1:9/nepting", "MERCHANT42", "127.0.0.1"};

class SimulatorScenariosTest : public SimulatorFixture {};

TEST_F(SimulatorScenariosTest, ShippedScenariosPlayWhatTheirNamesSay) {
  // When ok is true, text is the merchant label; when it is false, text is the whole failure
  // message.
  struct {
    const char* file;
    bool ok;
    std::string text;
  } cases[] = {
      {"default-success.json", true, "RESTAURANT DEMO"},
      {"declined.json", false, "Statut du message du TPE incorrect. Résultat obtenu : 2"},
      {"no-answer.json", false,
       "Délai de 30 secondes écoulées pour la connexion. Nom du dernier message reçu : EftRequest"},
      {"init-failure.json", false, "Impossible d'établir une connexion avec le TPE. Résultat obtenu : -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Starting a new folder for each case gives it its own call log, so the first record read
    // below belongs to this run.
    use_folder(c.file);
    install(KIOSK_SIMULATOR);
    // Copied beside the library: the source tree's path may hold characters that the narrow
    // environment of Windows cannot carry.
    std::filesystem::copy_file(utf8_path(std::string(KIOSK_SIMULATOR_SCENARIOS) + c.file), folder_ / "scenario.json");
    // The variable has to be set before run(), because the library is loaded and unloaded inside
    // that call.
    set_env("KIOSK_TERMINAL_SCENARIO", (folder_ / "scenario.json").string());
    host::Outcome outcome = run(kInput);
    EXPECT_EQ(outcome.ok(), c.ok);
    // Success and failure both answer a JSON string, so it is decoded before the comparison and
    // the accents are compared as plain UTF-8.
    EXPECT_EQ(json::parse(outcome.json()), c.text);
    std::vector<json> records = calls();
    // This must stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(records.empty());
    EXPECT_FALSE(records.front().contains("scenario_error")) << records.front().dump();
  }
}

TEST_F(SimulatorScenariosTest, AnUnusableScenarioFailsTheConnectionAndSaysWhy) {
  struct {
    const char* name;
    std::optional<std::string> content;  // nothing: no file at all
    std::string reason;                  // part of the simulator's explanation
  } cases[] = {
      {"missing file", std::nullopt, "cannot be read"},
      {"not JSON", "{\"init\": ", "not JSON"},
      {"unknown key", R"({"inits": 1})", "unknown key \"inits\""},
      {"result not an integer", R"({"init": {"result": "1"}})", "init.result: expected an integer"},
      {"bad hex bytes", R"({"receives": [{"result": 1, "fields": {"TEXT": {"hex": "zz"}}}]})", "not hex digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use_folder(c.name);
    install(KIOSK_SIMULATOR);
    std::filesystem::path file = folder_ / "scenario.json";
    // Without content no file is written, yet the variable below still names its path; that is the
    // missing file case.
    if (c.content) std::ofstream(file) << *c.content;
    set_env("KIOSK_TERMINAL_SCENARIO", file.string());
    host::Outcome outcome = run(kInput);
    // The result -99 is not above 0, so the exchange ends at the connection: no message is created
    // and nothing is closed, which leaves exactly the three records checked below.
    EXPECT_EQ(json::parse(outcome.json()), "Impossible d'établir une connexion avec le TPE. Résultat obtenu : -99");
    std::vector<json> records = calls();
    ASSERT_EQ(records.size(), 3u);
    // When the key is absent, value() gives an empty text in which no reason is found, so the
    // check fails without throwing.
    EXPECT_NE(records[0].value("scenario_error", "").find(c.reason), std::string::npos) << records[0].dump();
    EXPECT_EQ(records[1]["call"], "InitNepLib");
    EXPECT_EQ(records[2]["call"], "unload");
  }
}

}  // namespace
}  // namespace kiosk::payment
