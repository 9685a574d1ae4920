/*
 * Runs the terminal check against the simulator for a table of cases and compares the answer, the
 * error log and the call log with what each row expects. A row chooses the library to install, the
 * scenario to play and the input; the main test prepares a folder from it, runs the check and
 * passes the call records to two helpers. One helper follows the library's life from load to
 * unload, the other the content and rhythm of the messages. Two further tests cover the copying of
 * the label and a second load in the same process.
 */
#include "payment/terminal_check.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "payment/simulator_test_support.h"

namespace kiosk::payment {
namespace {

using nlohmann::json;

const TerminalCheckInput kInput{"http://127.0.0.1:9/nepting", "MERCHANT42", "127.0.0.1"};

const std::string kConnection = "Impossible d'établir une connexion avec le TPE. Résultat obtenu : ";
const std::string kSend = "Impossible d'envoyer une requête au TPE. Résultat obtenu : ";
const std::string kReceive = "Impossible de recevoir une réponse du TPE. Résultat obtenu : ";
const std::string kTimeOut = "Délai de 30 secondes écoulées pour la connexion. Nom du dernier message reçu : ";
const std::string kStatus = "Statut du message du TPE incorrect. Résultat obtenu : ";

// Stand-ins for what goes in the resources folder besides a built library.
const std::string kNoResourcesFolder = "(no resources folder)";
const std::string kEmptyResourcesFolder = "(empty resources folder)";
const std::string kNotALibrary = "(a text file)";

// The result is what the scripted wait returns: above 0 for a message, 0 for none, below 0 for a
// failure. Fields may accompany any of them, which lets a row show that they are ignored.
json received(json fields, int result = 1) { return {{"result", result}, {"fields", std::move(fields)}}; }
// It carries a TEXT, so the check acknowledges it with 1.
json display(const std::string& text) { return received({{"MESSAGE_NAME", "EftRequest"}, {"TEXT", text}}); }
// Sets the one name that ends the polling loop, so rows list only the fields that vary.
json login(json fields) {
  fields["MESSAGE_NAME"] = "PosResponse";
  return received(std::move(fields));
}
// The smallest login that succeeds needs status 1 and a token; the label is there to be answered.
const json kAccepted = {{"GLOBAL_STATUS", "1"}, {"TOKEN", "3fa9"}, {"MERCHANT_LABEL", "RESTAURANT DEMO"}};
// For example, a null TOKEN leaves status, label and name but no token. To script a field that is
// present and answered as a null pointer, rows call login() directly, because merging would drop
// the null.
json accepted_with(json changes) {
  json fields = kAccepted;
  fields.merge_patch(changes);  // a null removes the field
  return login(fields);
}
// Always a list, even of one message (a braced single json would be copied, not wrapped).
json receiving(std::initializer_list<json> receives) { return {{"receives", json::array_t(receives)}}; }

// The defaults describe a successful run with no pause and no acknowledgement, so a row names only
// what differs from that.
struct Case {
  std::string name;
  // Null differs from an empty object: the empty object is written out as a scenario file of its
  // own, as in the time-out row without any name.
  json scenario = nullptr;  // null: the built-in one
  std::string library = KIOSK_SIMULATOR;
  TerminalCheckInput input = kInput;
  bool ok = true;
  std::string text;  // the label, or the failure text ("{library}" stands for the library's path)
  // One for each cycle entered. It can exceed the number of acknowledgements, since NO_ACK 1 skips
  // the sending but not the pause.
  int pauses = 0;
  std::vector<std::string> acks = {};  // GLOBAL_STATUS of each acknowledgement sent, in order
};

// The rows are built when the test runs, in three groups: the fixed list, the NO_ACK values that
// must not silence the acknowledgement, and one library for each entry left out. The texts with a
// NUL are given an explicit length, because a plain literal would be cut at the NUL and the row
// would test an ordinary text.
std::vector<Case> cases() {
  // Take the row with display messages: the first has TEXT, so cycle one pauses and acknowledges
  // with 1; the second has none, so cycle two pauses and acknowledges with 4; the third is the
  // login response, which ends the loop at 2 pauses. In the row whose first wait gives 0, the name
  // is not read, so one cycle pauses, finds no TEXT, acknowledges with 4 and sees the name on the
  // next wait. In the time-out rows, 60 equals the cycle limit.
  std::vector<Case> rows = {
      {.name = "library missing, no resources folder",
       .library = kNoResourcesFolder,
       .ok = false,
       .text = missing_library_text("{library}")},
      {.name = "library missing from the resources folder",
       .library = kEmptyResourcesFolder,
       .ok = false,
       .text = missing_library_text("{library}")},
      {.name = "not a library", .library = kNotALibrary, .ok = false, .text = not_a_library_text("{library}")},
      {.name = "accepted after display messages",
       .scenario = receiving({display("CONNEXION"), received({{"MESSAGE_NAME", "EftRequest"}}), login(kAccepted)}),
       .text = "RESTAURANT DEMO",
       .pauses = 2,
       .acks = {"1", "4"}},
      {.name = "built-in scenario", .scenario = nullptr, .text = "RESTAURANT DEMO", .pauses = 3, .acks = {"1", "1"}},
      {.name = "login response first: no pause, no acknowledgement",
       .scenario = receiving({login(kAccepted)}),
       .text = "RESTAURANT DEMO"},
      {.name = "first wait 0: the handle is not read, the cycle acknowledges with 4",
       .scenario = receiving({received(login(kAccepted)["fields"], 0)}),
       .text = "RESTAURANT DEMO",
       .pauses = 1,
       .acks = {"4"}},
      {.name = "NO_ACK 1: no acknowledgement",
       .scenario =
           receiving({received({{"MESSAGE_NAME", "EftRequest"}, {"TEXT", "X"}, {"NO_ACK", "1"}}), login(kAccepted)}),
       .text = "RESTAURANT DEMO",
       .pauses = 1},
      {.name = "label missing: empty label",
       .scenario = receiving({accepted_with({{"MERCHANT_LABEL", nullptr}})}),
       .text = ""},
      {.name = "label answered as a null pointer: empty label",
       .scenario = receiving({login({{"GLOBAL_STATUS", "1"}, {"TOKEN", "x"}, {"MERCHANT_LABEL", nullptr}})}),
       .text = ""},
      {.name = "label with accents",
       .scenario = receiving({accepted_with({{"MERCHANT_LABEL", "CAFÉ « LA GARE »"}})}),
       .text = "CAFÉ « LA GARE »"},
      {.name = "label not valid UTF-8: replaced",
       .scenario = receiving({accepted_with({{"MERCHANT_LABEL", {{"hex", "52c3a9ff41"}}}})}),
       .text = "R\xC3\xA9\xEF\xBF\xBD"
               "A"},
      {.name = "empty token counts as present",
       .scenario = receiving({accepted_with({{"TOKEN", ""}})}),
       .text = "RESTAURANT DEMO"},
      {.name = "empty input texts are passed as empty strings",
       .scenario = receiving({login(kAccepted)}),
       .input = {"", "", ""},
       .text = "RESTAURANT DEMO"},
      {.name = "init 0", .scenario = {{"init", 0}}, .ok = false, .text = kConnection + "0"},
      {.name = "init negative", .scenario = {{"init", -7}}, .ok = false, .text = kConnection + "-7"},
      {.name = "request send 0", .scenario = {{"sends", {0}}}, .ok = false, .text = kSend + "0"},
      {.name = "request send negative", .scenario = {{"sends", {-12}}}, .ok = false, .text = kSend + "-12"},
      {.name = "acknowledgement send -3",
       .scenario = {{"sends", {1, -3}}, {"receives", json::array({display("CONNEXION")})}},
       .ok = false,
       .text = kSend + "-3",
       .pauses = 1,
       .acks = {"1"}},
      {.name = "second acknowledgement send 0",
       .scenario = {{"sends", {1, 1, 0}},
                    {"receives", json::array({display("A"), received({{"MESSAGE_NAME", "EftRequest"}})})}},
       .ok = false,
       .text = kSend + "0",
       .pauses = 2,
       .acks = {"1", "4"}},
      {.name = "first wait negative",
       .scenario = receiving({received(login(kAccepted)["fields"], -2)}),
       .ok = false,
       .text = kReceive + "-2"},
      {.name = "wait negative in a cycle",
       .scenario = receiving({display("CONNEXION"), received(login(kAccepted)["fields"], -1)}),
       .ok = false,
       .text = kReceive + "-1",
       .pauses = 1,
       .acks = {"1"}},
      {.name = "status 1 without token",
       .scenario = receiving({accepted_with({{"TOKEN", nullptr}})}),
       .ok = false,
       .text = kStatus + "1"},
      {.name = "no status, with token",
       .scenario = receiving({accepted_with({{"GLOBAL_STATUS", nullptr}})}),
       .ok = false,
       .text = kStatus},
      {.name = "status answered as a null pointer",
       .scenario = receiving({login({{"GLOBAL_STATUS", nullptr}, {"TOKEN", "x"}})}),
       .ok = false,
       .text = kStatus},
      {.name = "status 2 with token",
       .scenario = receiving({accepted_with({{"GLOBAL_STATUS", "2"}})}),
       .ok = false,
       .text = kStatus + "2"},
      {.name = "status compared exactly",
       .scenario = receiving({accepted_with({{"GLOBAL_STATUS", "01"}})}),
       .ok = false,
       .text = kStatus + "01"},
      {.name = "status not valid UTF-8",
       .scenario = receiving({accepted_with({{"GLOBAL_STATUS", {{"hex", "31fe"}}}})}),
       .ok = false,
       .text = kStatus + "1\xEF\xBF\xBD"},
      {.name = "time-out without any name",
       .scenario = json::object(),
       .ok = false,
       .text = kTimeOut,
       .pauses = 60,
       .acks = std::vector<std::string>(60, "4")},
      {.name = "time-out keeps the last name when a message has none",
       .scenario = receiving({display("CONNEXION"), received({{"TEXT", "VEUILLEZ PATIENTER"}})}),
       .ok = false,
       .text = kTimeOut + "EftRequest",
       .pauses = 60,
       .acks = std::vector<std::string>(60, "1")},
      {.name = "name compared exactly",
       .scenario = receiving({received({{"MESSAGE_NAME", "posresponse"}, {"GLOBAL_STATUS", "1"}, {"TOKEN", "x"}})}),
       .ok = false,
       .text = kTimeOut + "posresponse",
       .pauses = 60,
       .acks = std::vector<std::string>(60, "4")},
      {.name = "name not valid UTF-8",
       .scenario = receiving({received({{"MESSAGE_NAME", {{"hex", "506f73ff"}}}})}),
       .ok = false,
       .text = kTimeOut + "Pos\xEF\xBF\xBD",
       .pauses = 60,
       .acks = std::vector<std::string>(60, "4")},
      {.name = "NUL in the terminal address",
       .input = {kInput.url_nepting, kInput.merchant_code, std::string("127.0.0.1\0:9", 12)},
       .ok = false,
       .text = "Impossible de créer le CString à partir de l'adresse du TPE"},
      {.name = "NUL in the service address",
       .input = {std::string("http://127.0.0.1\0/", 18), kInput.merchant_code, kInput.ip_tpe},
       .ok = false,
       .text = "Impossible de créer le CString à partir de l'url Nepting"},
      {.name = "NUL in the merchant code",
       .input = {kInput.url_nepting, std::string("\0", 1), kInput.ip_tpe},
       .ok = false,
       .text = "Impossible de créer le CString à partir du Merchant Code"},
      {.name = "NUL in the service address and the merchant code: the address is named",
       .input = {std::string("\0", 1), std::string("\0", 1), kInput.ip_tpe},
       .ok = false,
       .text = "Impossible de créer le CString à partir de l'url Nepting"},
  };
  // Only the exact value 1 suppresses the acknowledgement. These messages have no TEXT, so the one
  // sent carries 4.
  for (const char* value : {"0", "01", ""}) {
    rows.push_back(
        {.name = std::string("NO_ACK \"") + value + "\" still acknowledges",
         .scenario = receiving({received({{"MESSAGE_NAME", "EftRequest"}, {"NO_ACK", value}}), login(kAccepted)}),
         .text = "RESTAURANT DEMO",
         .pauses = 1,
         .acks = {"4"}});
  }
  // Each library is paired with the name expected in the failure text. The last is spelled
  // closeNepLib there, while the call log records CloseNepLib, so the two spellings must not be
  // unified.
  const std::pair<std::string, std::string> without[] = {
      {KIOSK_SIMULATOR_WITHOUT_InitNepLib, "InitNepLib"},
      {KIOSK_SIMULATOR_WITHOUT_CreateNepMessage, "CreateNepMessage"},
      {KIOSK_SIMULATOR_WITHOUT_FreeNepMessage, "FreeNepMessage"},
      {KIOSK_SIMULATOR_WITHOUT_SendNepMessage, "SendNepMessage"},
      {KIOSK_SIMULATOR_WITHOUT_ReceiveNepMessage, "ReceiveNepMessage"},
      {KIOSK_SIMULATOR_WITHOUT_SetNepField, "SetNepField"},
      {KIOSK_SIMULATOR_WITHOUT_GetNepField, "GetNepField"},
      {KIOSK_SIMULATOR_WITHOUT_CloseNepLib, "closeNepLib"},
  };
  // The scenario stays null because the run ends while entries are being resolved, before the
  // connection is tried.
  for (const auto& [library, reported] : without) {
    rows.push_back({.name = "library without " + reported,
                    .library = library,
                    .ok = false,
                    .text = "Impossible de trouver la fonction " + reported});
  }
  return rows;
}

// The library's life as the call log tells it: nothing before the load or after the unload,
// messages only inside the connection, every message freed once, and the connection closed
// (after the last free, right before the unload) exactly when it opened.
void check_lifecycle(const std::vector<json>& calls, const TerminalCheckInput& input) {
  if (calls.empty()) return;  // never loaded
  // A fatal check leaves only this helper; the calling test goes on with its remaining checks and
  // rows.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front()["call"], "load");
  EXPECT_EQ(calls.back()["call"], "unload");
  bool connected = false;
  // Positions are kept instead of flags, so that the order of closing, freeing and unloading can
  // be compared after the loop.
  std::optional<size_t> init_at, close_at;
  std::set<std::string> created, freed;
  size_t last_free = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const json& call = calls[i];
    SCOPED_TRACE(call.dump());
    EXPECT_FALSE(call.contains("violation"));
    const std::string name = call["call"];
    if (name == "load" || name == "unload") {
      // Only the two ends are accepted, so a second load or an early unload in the middle of the
      // log fails.
      EXPECT_TRUE(i == 0 || i == calls.size() - 1);
    } else if (name == "pause") {
      EXPECT_EQ(call["args"], json::array({500}));
    } else if (name == "InitNepLib") {
      EXPECT_FALSE(init_at) << "opened twice";
      init_at = i;
      EXPECT_EQ(call["args"], json::array({input.ip_tpe}));
      // After a result of 0 or less this stays false, and any message call that follows is
      // reported below.
      connected = call["result"] > 0;
    } else if (name == "CloseNepLib") {
      EXPECT_TRUE(connected && !close_at) << "closed without an open connection";
      close_at = i;
    } else {
      // Every call not named above lands here and is treated as a message call, which needs an
      // open connection and, except for creation, a handle.
      EXPECT_TRUE(connected && !close_at) << "message call outside the connection";
      if (name == "CreateNepMessage") {
        created.insert(call["result"].get<std::string>());
        // Creation returns its handle as the result and has no handle entry to look up, so the
        // checks below do not apply to it.
        continue;
      }
      std::string handle = call["handle"];
      // The handle is added to the freed set only after this check, so both a use after the free
      // and a second free are caught.
      EXPECT_TRUE(created.contains(handle) && !freed.contains(handle)) << "message unknown or already freed";
      if (name == "FreeNepMessage") {
        freed.insert(handle);
        last_free = i;
      }
    }
  }
  // The sets alone would hide a double free, which is why that is caught inside the loop; this
  // comparison finds messages that were never freed.
  EXPECT_EQ(freed, created) << "every message created is freed";
  if (connected) {
    // Must be fatal, because the position is dereferenced just below.
    ASSERT_TRUE(close_at) << "the open connection is closed";
    // With 10 records the unload sits at index 9, so the close has to be at 8.
    EXPECT_EQ(*close_at, calls.size() - 2) << "closing is the last call before the unload";
    EXPECT_LT(last_free, *close_at);
  } else {
    // A connection that did not open must not be closed, and no message may have been created for
    // it.
    EXPECT_FALSE(close_at);
    EXPECT_TRUE(created.empty());
  }
}

// What the log shows was done, returned so that the caller can compare it with the row's pauses
// and acknowledgements.
struct Exchange {
  int pauses = 0;
  std::vector<std::string> acks;
};

// The messages as the terminal saw them: the login request (m1) with its eight fields, every
// wait on the response message (m2) with the limit 2000, each acknowledgement with its four
// fields and freed once sent, and exactly one pause before each wait after the first.
Exchange check_exchange(const std::vector<json>& calls, const TerminalCheckInput& input) {
  Exchange seen;
  // The second counter restarts at each wait, so it tells how many pauses lie between two waits.
  int receives = 0, pauses_since_receive = 0;
  bool request_sent = false;
  for (size_t i = 0; i < calls.size(); ++i) {
    const json& call = calls[i];
    SCOPED_TRACE(call.dump());
    const std::string name = call["call"];
    if (name == "pause") {
      ++seen.pauses;
      ++pauses_since_receive;
      EXPECT_GT(receives, 0) << "no pause before the first wait";
    } else if (name == "ReceiveNepMessage") {
      // One response message is reused for every wait. Its handle is m2 because it is created
      // second, after the request.
      EXPECT_EQ(call["handle"], "m2");
      EXPECT_EQ(call["args"], json::array({2000}));
      // The first wait expects 0 pauses and every later one exactly 1, so both a missing and a
      // doubled pause fail.
      EXPECT_EQ(pauses_since_receive, receives == 0 ? 0 : 1);
      ++receives;
      pauses_since_receive = 0;
    } else if (name == "GetNepField") {
      // Fields are read back from the response only, never from the request or an acknowledgement.
      EXPECT_EQ(call["handle"], "m2");
    } else if (name == "SendNepMessage" && call["handle"] == "m1") {
      // The login request goes out once; later cycles send acknowledgements only.
      EXPECT_FALSE(request_sent);
      request_sent = true;
      // Comparing arrays also checks the order in which the fields were set. The explicit array
      // call matters, since plain braces around pairs that start with a string would build an
      // object and lose that order.
      EXPECT_EQ(call["fields"], json::array({{"MESSAGE_NAME", "PosRequest"},
                                             {"MESSAGE_TYPE", "Login"},
                                             {"MESSAGE_ID", "1"},
                                             {"WEB_SERVICE_URL", input.url_nepting},
                                             {"MERCHANT_CODE", input.merchant_code},
                                             {"POS_NUMBER", "1"},
                                             {"TERMINAL_TYPE", "22"},
                                             {"UPDATE_ACTIVATED", "0"}}));
    } else if (name == "SendNepMessage") {
      // The counter is still 1 here because the acknowledgement comes after the pause and before
      // the wait that resets it.
      EXPECT_EQ(pauses_since_receive, 1) << "an acknowledgement follows the cycle's pause";
      const json& fields = call["fields"];
      EXPECT_EQ(fields.size(), 4u);
      // The check above does not stop the function, and a fatal one cannot be used where a value
      // is returned, so a short list is skipped before it is indexed.
      if (fields.size() != 4) continue;
      EXPECT_EQ(fields[0], json({"MESSAGE_NAME", "EftResponse"}));
      EXPECT_EQ(fields[1], json({"MESSAGE_TYPE", "PosDisplay"}));
      EXPECT_EQ(fields[2], json({"MESSAGE_ID", "1"}));
      EXPECT_EQ(fields[3][0], "GLOBAL_STATUS");
      // Recorded whatever the send returned, so a row whose acknowledgement fails with -3 still
      // expects its status in the list.
      seen.acks.push_back(fields[3][1]);
      // After a failed send the check returns at once and the message is freed with the others
      // when the library is dropped, so the next record need not be its own free.
      if (call["result"] > 0 && i + 1 < calls.size()) {
        EXPECT_EQ(calls[i + 1]["call"], "FreeNepMessage") << "a sent acknowledgement is freed at once";
        EXPECT_EQ(calls[i + 1]["handle"], call["handle"]);
      }
    }
  }
  return seen;
}

class TerminalTest : public SimulatorFixture {};

TEST_F(TerminalTest, EveryPathAnswersLogsAndCleansUp) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Also clears the captured log lines, so the exact comparison below sees this row only.
    use_folder(c.name);
    if (c.library == kEmptyResourcesFolder) {
      std::filesystem::create_directories(paths_.resources_folder);
    } else if (c.library == kNotALibrary) {
      std::filesystem::create_directories(paths_.resources_folder);
      std::ofstream(payment_library_path(paths_)) << std::string(200, '#');  // longer than an ELF header
    } else if (c.library != kNoResourcesFolder) {
      install(c.library);
    }
    // The environment outlives a row, so without the unset the built-in scenario's row would
    // replay the scenario of an earlier one.
    if (c.scenario.is_null())
      unset_env("KIOSK_TERMINAL_SCENARIO");
    else
      use_scenario(c.scenario.dump());

    host::Outcome outcome = run(c.input);

    // A copy is needed because rows are constant and the library's path is known only once the
    // row's folder is chosen.
    std::string expected = c.text;
    if (auto at = expected.find("{library}"); at != std::string::npos)
      expected.replace(at, 9, payment_library_path(paths_));
    EXPECT_EQ(outcome.ok(), c.ok);
    EXPECT_EQ(json::parse(outcome.json()), expected);
    // Has to come before the comparison, which allows no extra line.
    if (c.library.starts_with("(")) drop_loader_line();
    // A success logs nothing, and a failure logs exactly one line with the same text as the
    // answer.
    EXPECT_EQ(log_, c.ok ? std::vector<std::string>{} : std::vector<std::string>{"[ERROR] " + expected});

    std::vector<json> records = calls();
    if (c.library.starts_with("(")) {
      EXPECT_TRUE(records.empty()) << "nothing was loaded";
    } else if (c.library != KIOSK_SIMULATOR) {
      // Just two records show that a missing entry is noticed before any entry is called,
      // whichever one it is.
      EXPECT_EQ(records.size(), 2u) << "load and unload only: no entry is called";
    }
    check_lifecycle(records, c.input);
    // This also runs for rows that loaded nothing: an empty log gives 0 pauses and no
    // acknowledgements, which match the row defaults.
    Exchange seen = check_exchange(records, c.input);
    EXPECT_EQ(seen.pauses, c.pauses);
    EXPECT_EQ(seen.acks, c.acks);
  }
}

// A label read back after its message is freed would come out poisoned by the simulator.
TEST_F(TerminalTest, LabelIsCopiedBeforeTheMessagesAreFreed) {
  install(KIOSK_SIMULATOR);
  use_scenario(receiving({login(kAccepted)}).dump());
  host::Outcome outcome = run(kInput);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(json::parse(outcome.json()), "RESTAURANT DEMO");
  std::vector<json> records = calls();
  // Guards the index arithmetic below, which is unsigned and would wrap around on a shorter log.
  ASSERT_GE(records.size(), 4u);
  // The log ends with the free of m1, the free of m2, the close and the unload, so the fourth
  // record from the end is the request's free.
  EXPECT_EQ(records[records.size() - 4]["call"], "FreeNepMessage");
  EXPECT_EQ(records[records.size() - 4]["handle"], "m1");
  EXPECT_EQ(records[records.size() - 3]["handle"], "m2");
}

TEST_F(TerminalTest, EachRunLoadsAFreshLibrary) {
  install(KIOSK_SIMULATOR);
  use_scenario(receiving({login(kAccepted)}).dump());
  for (int run_number = 0; run_number < 2; ++run_number) {
    SCOPED_TRACE(run_number);
    // Both runs share one folder, so the first run's log is removed to make the indexes below
    // refer to the current run.
    std::filesystem::remove(call_log_);
    ASSERT_TRUE(run(kInput).ok());
    std::vector<json> records = calls();
    // A library still loaded from the first run would carry on its scenario and handle count.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0]["call"], "load");
    // Record 1 is the connection and record 2 the first message created. The handle is m1 again in
    // the second run only if the library's count started over.
    EXPECT_EQ(records[2]["result"], "m1");
    EXPECT_EQ(records.back()["call"], "unload");
  }
}

}  // namespace
}  // namespace kiosk::payment
