// The reference configuration service, run as a real child process and spoken to over HTTP
// on loopback: protocol answers, CORS and Host guards, password storage and back-off, the
// record's and its history's integrity when the service is killed during saves, and the
// command-line actions on the record (history, restore, export, import) beside it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "http_service.h"
#include "load_driver.h"
#include "passwords.h"
#include "record_changes.h"
#include "record_rules.h"
#include "service_process.h"
#include "sessions.h"
#include "store.h"

namespace kiosk::config_service {
namespace {

using Json = nlohmann::ordered_json;
using testing::LoadDriver;
using testing::LoadSettings;
using testing::ServiceProcess;

// Gives an empty string for a file that cannot be opened, the same as for an empty one. login
// relies on this: no setup-code file reads as no code waiting.
std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parsed anew on each call, so a test can edit its copy. Unreadable or malformed text throws here,
// since no fallback is asked of the parser.
Json seed_record() { return Json::parse(read_bytes(KIOSK_CONFIG_SEED_FILE)); }

// Each test gets its own folder and its own child service. The usual order is start, then login,
// then put: a save needs the token that login keeps. The same folder outlives every restart made
// with start(), which is how tests look at what is really on disk.
class ConfigServiceTest : public ::testing::Test {
 protected:
  // The folder name joins the test's name and the process id, so tests running in parallel
  // processes do not share data. A leftover of the same name is removed first, since an old
  // database would replace the first start that tests expect. A fatal failure in start() during
  // SetUp keeps the test body from running.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("config-service-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    seed_ = seed_record();
    // The service answers to the seed's own identifier, so every path and password body is built
    // from this one.
    id_ = seed_["_id"];
    start();
  }

  // The process handle is dropped before the folder is deleted, so the files are not removed while
  // the fixture still holds the service.
  void TearDown() override {
    service_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Serves for the first start and for every restart. Port 0 lets the system pick a port, so the
  // number usually changes: anything built from port() before a restart, such as a client or a
  // Host header, is stale afterwards. Extra options follow the standard ones and hold for this run
  // only; the next start() without them goes back to the defaults.
  void start(std::vector<std::string> extra = {}) {
    // The previous service goes before the next one starts, so that two do not work on the same
    // data folder.
    service_.reset();
    std::vector<std::string> args{"--port", "0", "--data", data_dir().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string failure;
    service_ = ServiceProcess::start(args, log_file(), &failure);
    // Being in a helper, a failed ASSERT leaves start() only, not the calling test; the message
    // then shows what the process reported.
    ASSERT_TRUE(service_) << failure;
  }

  std::filesystem::path data_dir() const { return dir_ / "data"; }
  std::filesystem::path log_file() const { return dir_ / "service.log"; }
  int port() const { return service_->port(); }

  // Builds a new client on each call, with the port of the service now running, so requests made
  // after a restart reach the new process. The 20 second limit leaves room for answers held back
  // after wrong passwords, which the pacing test bounds at one second each.
  httplib::Client client() const {
    httplib::Client cli("127.0.0.1", port());
    cli.set_read_timeout(20, 0);
    return cli;
  }

  // The seed as a save sends it: once a password exists, firstConnection false.
  Json save_body() const {
    // Works on a copy of the seed, not of the stored record: two saves built from this do not add
    // up, and each one sets back whatever the earlier one had changed.
    Json body = seed_;
    // The identifier travels in the path. Sending it in the body is tried separately among the
    // save cases.
    body.erase("_id");
    // A kept token stands for "a password exists". After a reseed or a password reset the token is
    // still held here, so those tests set firstConnection to true by hand.
    if (!token_.empty()) body["firstConnection"] = false;
    return body;
  }

  // Creates the password (the first time) or checks it, and keeps the session token answered,
  // which every save of `put` then presents.
  void login(const std::string& password = "Pot-au-feu") {
    // Asks the validation path first: 409 means that no password exists yet, and any other status
    // is taken to mean that one does. With the right password this probe already opens a session,
    // whose token is dropped; the second request below opens the one that is kept.
    const bool exists = post_password("/configuration/password/validation", password)->status != 409;
    // A creation gives the setup code when one waits (after --reset-password), as the installer would.
    Json body{{"id", id_}, {"password", password}};
    const std::string code = read_bytes(data_dir() / "setup-code");
    if (!exists && !code.empty()) body["setupCode"] = code;
    auto res = client().Post(exists ? "/configuration/password/validation" : "/configuration/password", body.dump(),
                             "application/json");
    ASSERT_TRUE(res);
    // A creation answers 201 and a check 200, so this also confirms that the probe chose the right
    // path.
    ASSERT_EQ(res->status, exists ? 200 : 201) << res->body;
    token_ = session_token(res->body);
    ASSERT_FALSE(token_.empty()) << res->body;
  }

  // Gives an empty string for anything but a JSON object with a text "token": the parser is told
  // not to throw, and a malformed answer becomes a value that is not an object. Tests can
  // therefore ask of any answer, refusals included, whether it opened a session.
  static std::string session_token(const std::string& body) {
    const Json answer = Json::parse(body, nullptr, false);
    return answer.is_object() && answer.contains("token") && answer["token"].is_string()
               ? answer["token"].get<std::string>()
               : std::string();
  }

  // Read at the time of the call, so a later login or a cleared token takes effect on the next
  // request.
  httplib::Headers session() const { return {{"Authorization", "Bearer " + token_}}; }

  // Sends the whole record: a key left out of the body is refused with 400, not kept from the
  // stored record.
  httplib::Result put(const Json& body) const {
    return client().Put(("/configuration/" + id_).c_str(), session(), body.dump(), "application/json");
  }

  // Creation and check take the same two members, so one helper serves both paths. It sends no
  // setup code, so a creation through it goes through only when none is waiting.
  httplib::Result post_password(const std::string& path, const std::string& password) const {
    return client().Post(path.c_str(), Json{{"id", id_}, {"password", password}}.dump(), "application/json");
  }

  // Null stands for no answer or a status other than 200. Comparing it with an expected record
  // then fails as a plain mismatch, where parsing an absent answer would end the test less
  // clearly.
  Json get_record() const {
    auto res = client().Get("/configuration");
    if (!res || res->status != 200) return nullptr;
    return Json::parse(res->body, nullptr, false);
  }

  // The records that saves replaced, newest first, read from the file (beside the service).
  std::vector<Json> stored_history() const {
    // Stays empty when the file cannot be opened or queried, so a caller sees a wrong number of
    // versions and not an exception.
    std::vector<Json> versions;
    sqlite3* db = nullptr;
    const auto file = data_dir() / "config-service.sqlite3";
    // Opened read-only: the look into the file must not alter what the running service stores.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      // The service may be writing at this moment, so a locked database is waited for, up to five
      // seconds, before the read fails.
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* query = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT record FROM history ORDER BY version DESC", -1, &query, nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW)
          versions.push_back(Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))));
      // Runs for a failed prepare too: the pointer is then null, which SQLite accepts here.
      sqlite3_finalize(query);
    }
    // Also needed after a failed open, since SQLite can hand back a handle that must be closed
    // even then.
    sqlite3_close(db);
    return versions;
  }

  std::filesystem::path dir_;
  // The reference for expected records, and the base of every save_body().
  Json seed_;
  std::string id_;
  // Empty until login, and the sign for save_body() that a password exists. It is not cleared by a
  // restart, which lets tests check that a session outlives one.
  std::string token_;
  // Optional, because restarts and some tests need a moment with no service at all. port(), and
  // with it each request helper, needs it filled.
  std::optional<ServiceProcess> service_;
};

TEST_F(ConfigServiceTest, FirstStartServesTheSeedRecord) {
  auto res = client().Get("/configuration");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  const Json record = Json::parse(res->body);
  EXPECT_EQ(record, seed_);
  // The identifier and 37 configuration keys. Adding a key to the record means changing this
  // number as well as the seed.
  EXPECT_EQ(record.size(), 38u);
  EXPECT_EQ(record["firstConnection"], true);
}

// Each case edits a fresh valid body and sends it, so one deviation at a time decides the answer.
// Missing keys give 400 with a list of messages, a wrong value or an unknown key gives 406 with
// one text, and an accepted save answers the stored record. After every case the record is read
// again, so a refusal that still wrote something is caught too.
TEST_F(ConfigServiceTest, SaveAnswersFollowTheProtocol) {
  using Edit = std::function<void(Json&)>;
  // Limits are tried on both sides of the edge: 59 is refused and 60 accepted, 3600 accepted and
  // 3601 refused, 100 pictures accepted and 101 refused.
  struct Case {
    const char* name;
    // Applied to a new save_body() each time, so the edits of one case do not reach the next.
    Edit edit;
    int status;
    Json body;  // expected answer body; null: only the status is checked
  } cases[] = {
      {"whole record", [](Json&) {}, 200, nullptr},
      {"two keys missing",
       [](Json& b) {
         // Two keys at once show that the answer names every missing one in a single list, and the
         // comparison fixes their order.
         b.erase("nomRestaurant");
         b.erase("siret");
       },
       400, Json{{"message", {"nomRestaurant est obligatoire", "siret est obligatoire"}}}},
      {"everything missing", [](Json& b) { b = Json::object(); }, 400, nullptr},
      {"inactivity delay below 60", [](Json& b) { b["delai"] = 59; }, 406,
       "delai doit être un nombre entier de secondes, de 60 à 3600"},
      {"inactivity delay at 60", [](Json& b) { b["delai"] = 60; }, 200, nullptr},
      {"inactivity delay at an hour", [](Json& b) { b["delai"] = 3600; }, 200, nullptr},
      {"inactivity delay past an hour", [](Json& b) { b["delai"] = 3601; }, 406,
       "delai doit être un nombre entier de secondes, de 60 à 3600"},
      {"inactivity delay past what the page holds exactly",
       [](Json& b) { b["delai"] = std::numeric_limits<std::uint64_t>::max(); }, 406, nullptr},
      {"pop-up delay past an hour", [](Json& b) { b["delaiPopUp"] = 9007199254740991; }, 406,
       "delaiPopUp doit être un nombre entier de secondes, de 15 à 3600"},
      {"a hundred carousel pictures",
       [](Json& b) { b["imagesCarrousel"] = std::vector<std::string>(100, "photo.jpg"); }, 200, nullptr},
      {"a hundred and one carousel pictures",
       [](Json& b) { b["imagesCarrousel"] = std::vector<std::string>(101, "photo.jpg"); }, 406,
       "imagesCarrousel doit être une liste d'au plus 100 noms de fichiers"},
      {"a hundred and one banner pictures",
       [](Json& b) { b["imagesBandeau"] = std::vector<std::string>(101, "bandeau.jpg"); }, 406,
       "imagesBandeau doit être une liste d'au plus 100 noms de fichiers"},
      {"pop-up delay below 15", [](Json& b) { b["delaiPopUp"] = 14; }, 406, nullptr},
      {"pop-up delay at 15", [](Json& b) { b["delaiPopUp"] = 15; }, 200, nullptr},
      {"delay as text", [](Json& b) { b["delai"] = "120"; }, 406, nullptr},
      {"delay with a fraction", [](Json& b) { b["delai"] = 120.5; }, 406, nullptr},
      {"colour name", [](Json& b) { b["couleurPrincipale"] = "red"; }, 406,
       "couleurPrincipale doit être une couleur hexadécimale CSS, par exemple \"#1a2b3c\""},
      {"colour of five digits", [](Json& b) { b["couleurSecondaire"] = "#12345"; }, 406, nullptr},
      {"colour not hexadecimal", [](Json& b) { b["couleurSecondaire"] = "#12345g"; }, 406, nullptr},
      {"colour upper case", [](Json& b) { b["couleurPrincipale"] = "#ABCDEF"; }, 200, nullptr},
      {"colour short form", [](Json& b) { b["couleurSecondaire"] = "#abc"; }, 200, nullptr},
      {"flag as text", [](Json& b) { b["surplace"] = "true"; }, 406, "surplace doit être un booléen (true ou false)"},
      {"flag as null", [](Json& b) { b["bornePrincipal"] = nullptr; }, 406, nullptr},
      {"text as number", [](Json& b) { b["nomBorne"] = 1; }, 406, "nomBorne doit être un texte"},
      {"image list holding a number",
       [](Json& b) {
         // The first entry is valid, so the refusal shows that the entries after it are looked at
         // too.
         b["imagesCarrousel"] = {"a.png", 3};
       },
       406, nullptr},
      {"image list",
       [](Json& b) {
         // Two plain texts in braces make a JSON list here. They would become an object only if
         // each element were itself a pair starting with a text.
         b["imagesBandeau"] = {"b1.png", "b2.jpg"};
       },
       200, nullptr},
      {"kiosk text as number", [](Json& b) { b["traduction"]["accueil"]["titre"] = 5; }, 406,
       "traduction.accueil.titre doit être un texte ou un groupe de textes"},
      {"kiosk texts as list", [](Json& b) { b["traduction"] = Json::array(); }, 406, nullptr},
      {"kiosk texts nested too deep",
       [](Json& b) {
         // In the seed, traduction.notification.article.ajout is a text. Putting a group in its
         // place adds one level below the deepest the record allows.
         b["traduction"]["notification"]["article"]["ajout"] = {{"x", "y"}};
       },
       406, nullptr},
      {"empty kiosk text", [](Json& b) { b["traduction"]["accueil"]["titre"] = ""; }, 200, nullptr},
      {"unknown kiosk text kept",
       [](Json& b) {
         // A group that the seed does not have is accepted inside traduction, while an unknown key
         // at the top of the record is refused further down this table.
         b["traduction"]["autre"] = {{"texte", "ok"}};
       },
       200, nullptr},
      {"empty payment link", [](Json& b) { b["ipTpe"] = b["urlNepting"] = ""; }, 200, nullptr},
      {"unknown key", [](Json& b) { b["couleurTertiaire"] = "#000000"; }, 406,
       "couleurTertiaire n'est pas une clé de la configuration"},
      {"another record's _id", [](Json& b) { b["_id"] = "autre"; }, 406, nullptr},
      {"its own _id", [this](Json& b) { b["_id"] = id_; }, 200, nullptr},
      {"password created but firstConnection true", [](Json& b) { b["firstConnection"] = true; }, 406, nullptr},
  };
  // Must come before the record is read: creating the password turns firstConnection to false in
  // the stored record.
  login();
  // Holds the last accepted record all through the loop, and is replaced only by a case that
  // answers 200.
  Json expected = get_record();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json body = save_body();
    c.edit(body);
    auto res = put(body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    // Parsed without exceptions, so an answer that is not JSON fails the comparisons of its own
    // case and the loop goes on to the next.
    const Json answer = Json::parse(res->body, nullptr, false);
    if (!c.body.is_null()) {
      EXPECT_EQ(answer, c.body);
    }
    // Covers "everything missing" without spelling out a message for every key: each message must
    // name a key that the body sent really lacks.
    if (c.status == 400) {
      ASSERT_TRUE(answer["message"].is_array());
      for (const auto& text : answer["message"]) {
        // The key is the text up to the first blank: "siret est obligatoire" gives "siret".
        const std::string key = text.get<std::string>().substr(0, text.get<std::string>().find(' '));
        EXPECT_FALSE(body.contains(key)) << text;
      }
    }
    if (c.status == 406) {
      EXPECT_TRUE(answer.is_string());
    }
    if (c.status == 200) {
      // The identifier comes first, then the keys in the order in which they were sent.
      // ordered_json keeps the order of insertion, so the expected record is rebuilt in that same
      // order.
      expected = Json{{"_id", id_}};
      for (const auto& [key, value] : body.items())
        if (key != "_id") expected[key] = value;
      EXPECT_EQ(answer, expected);
    }
    // A refused save leaves the stored record as the last accepted one.
    EXPECT_EQ(get_record(), expected);
  }
}

TEST_F(ConfigServiceTest, RequestsThatAreNotSavesOfAKnownRecord) {
  login();
  // The body is a valid save, so in the cases that use it the refusal comes from the path or the
  // content type.
  const std::string body = save_body().dump();
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    std::string content_type;
    int status;
  } cases[] = {
      {"unknown identifier", "/configuration/inconnu", body, "application/json", 404},
      {"no identifier", "/configuration/", body, "application/json", 404},
      {"plain text", "/configuration/" + id_, body, "text/plain", 415},
      {"form", "/configuration/" + id_, "a=1", "application/x-www-form-urlencoded", 415},
      {"not JSON", "/configuration/" + id_, "{\"delai\": ", "application/json", 415},
      {"JSON list", "/configuration/" + id_, "[1, 2]", "application/json", 406},
      {"charset parameter", "/configuration/" + id_, body, "application/json; charset=utf-8", 200},
      {"over the size cap", "/configuration/" + id_, std::string(kMaxBodyBytes + 1, ' '), "application/json", 413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A valid session goes with each request, so none of these refusals can be the 401 of a
    // missing one.
    auto res = client().Put(c.path.c_str(), session(), c.body, c.content_type.c_str());
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status);
    // Refusals of every kind here carry one JSON text as their body, which a client can show as it
    // is.
    if (c.status != 200) {
      EXPECT_TRUE(Json::parse(res->body, nullptr, false).is_string()) << res->body;
    }
  }
  // A method that the path does not serve is answered like an unknown path.
  auto res = client().Delete("/configuration");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

// Every session of the data file looks `seconds` older, as if unused for that long.
void age_sessions(const std::filesystem::path& database, std::int64_t seconds) {
  // Moves the stored times back instead of waiting for the idle time to pass. It writes to the
  // database of the running service, so a change to the session table or to where the idle time is
  // counted from must be followed here.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  // The running service may hold the write lock for a moment; the update waits for it and does not
  // fail at once.
  sqlite3_busy_timeout(db, 5000);
  const std::string sql = "UPDATE session SET last_used = last_used - " + std::to_string(seconds);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Goes through the life of a session: none before a password exists, opened by login, kept across
// a restart, renewed by each use, ended after too long without one. The service, not the page,
// decides each step, and refused saves leave the record as it was.
TEST_F(ConfigServiceTest, SavesNeedASessionThatThePasswordOpened) {
  const std::string path = "/configuration/" + id_;
  // No password yet, so no session: nothing saves.
  auto res = client().Put(path.c_str(), save_body().dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  // The bare challenge says that no valid session was shown. An expired one gets an added error
  // member, compared further down.
  EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer realm=\"kioskadmin\"");
  EXPECT_EQ(Json::parse(res->body),
            "Sauvegarde refusée : le mot de passe d'administration n'a pas été validé pour cette session");

  login();
  const Json before = get_record();
  Json body = save_body();
  // A value that differs from the stored one, so an accepted save can be told from a refused one
  // by reading the record.
  body["nomBorne"] = "Borne de la session";
  // The accepted case stands last: the refused ones before it compare the record with `before`,
  // which no longer holds once a save goes through. Its lower-case "bearer" shows that the
  // scheme's name is matched in any case, while the token must match whole.
  struct Case {
    const char* name;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no Authorization", {}, 401},
      {"another scheme", {{"Authorization", "Basic " + token_}}, 401},
      {"an unknown token", {{"Authorization", "Bearer " + std::string(64, 'a')}}, 401},
      {"the token cut short", {{"Authorization", "Bearer " + token_.substr(1)}}, 401},
      {"a blank inside", {{"Authorization", "Bearer " + token_.substr(0, 10) + " " + token_.substr(10)}}, 401},
      {"from an allowed page, without token", {{"Origin", "kiosk://localhost"}}, 401},
      {"the token", {{"Authorization", "bearer " + token_}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    res = client().Put(path.c_str(), c.headers, body.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status == 401) {
      EXPECT_NE(res->get_header_value("WWW-Authenticate").find("Bearer"), std::string::npos);
      EXPECT_TRUE(Json::parse(res->body, nullptr, false).is_string()) << res->body;
      EXPECT_EQ(get_record(), before);
      // The page reads the refusal like any other.
      if (c.headers.count("Origin") != 0) {
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "kiosk://localhost");
      }
    }
  }
  EXPECT_EQ(get_record()["nomBorne"], "Borne de la session");

  // A restart keeps the session; the file holds only its hash.
  start();
  // The restarted service knows the token only from the data folder, so a 200 here shows that the
  // session was stored.
  EXPECT_EQ(put(body)->status, 200);
  // Stopped before the scan, so that the files read below are those a finished service leaves
  // behind. Zero is a normal exit.
  ASSERT_EQ(service_->stop(), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir())) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(read_bytes(entry.path()).find(token_), std::string::npos);
  }
  // The scan needed the service stopped; the ageing below needs it running again.
  start();

  // Used within its idle time, a session stays open however long the editing lasts.
  const auto database = data_dir() / "config-service.sqlite3";
  // Each round ages the session by nearly the whole idle time. Without the renewal of last_used by
  // the save, the ages of the rounds would add up and a later round would be refused.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    age_sessions(database, kSessionIdleSeconds - 60);
    EXPECT_EQ(put(body)->status, 200);
  }
  // Unused for longer, it has ended: the page asks for the password again, which opens another.
  age_sessions(database, kSessionIdleSeconds + 60);
  res = put(body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  EXPECT_EQ(Json::parse(res->body),
            "Sauvegarde refusée : la session a expiré, veuillez rentrer de nouveau le mot de passe");
  // This error member is what tells a client that the session has ended, as opposed to a request
  // that never had one.
  EXPECT_NE(res->get_header_value("WWW-Authenticate").find("error=\"invalid_token\""), std::string::npos);
  // Kept to show that the next login opens a new session and does not revive the ended one.
  const std::string ended = token_;
  login();
  EXPECT_NE(token_, ended);
  EXPECT_EQ(put(body)->status, 200);
}

// The first three wrong guesses cost nothing, so a person who mistypes is not slowed down. From
// the fourth on, the pause stays between 250 and 1000 ms.
TEST(ConfigServicePasswords, WrongGuessesArePacedAfterAFewFreeOnes) {
  for (std::int64_t failures = 0; failures <= 3; ++failures)
    EXPECT_EQ(pause_after_wrong_guess(failures).count(), 0) << failures;
  // Runs far past any usual count: a pause that grows with the failures must still hold its upper
  // bound at ten thousand of them.
  for (std::int64_t failures = 4; failures <= 10'000; ++failures) {
    ASSERT_GE(pause_after_wrong_guess(failures).count(), 250) << failures;
    ASSERT_LE(pause_after_wrong_guess(failures).count(), 1000) << failures;
  }
}

// Declared early because the next tests open raw connections; the definition stands further down
// with the other socket helpers.
int connect_raw(int port);

// Sends `head` on a fresh connection and answers the status of the answer that comes without
// any more being sent (0: none within `within`, or the connection closed first).
int status_without_body(int port, const std::string& head, std::chrono::seconds within, int* fd_out = nullptr);

// Sends headers alone and expects an answer to each, which the service can give only if it decides
// before waiting for the body. Then it pushes far more data than any save may hold and watches
// that the service stops taking it and that its peak memory hardly moves.
TEST_F(ConfigServiceTest, BodiesAreBoundedBeforeTheyAreRead) {
  login();
  // The Host guard compares the port too, so a raw request must name it or it would get 403 before
  // the rule under test is reached.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  // Left without the session and the blank line that ends the headers, so each case can add its
  // own fields and close the block itself.
  const std::string put = "PUT /configuration/" + id_ + " HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n";
  const std::string session = "Authorization: Bearer " + token_ + "\r\n";
  const std::string check =
      "POST /configuration/password/validation HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n";
  // Where several rules could apply, the table fixes which one answers: chunked with a length
  // gives 411, as chunked alone does. The lengths of 1000000 are below the cap of 1 Mio (1048576),
  // so the 401 and 403 of those cases do not come from the size. A number too long for 64 bits
  // counts as too large (413), while "12abc" is malformed (400).
  struct Case {
    const char* name;
    std::string head;
    int status;
  } cases[] = {
      {"chunked save", put + session + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {"chunked check", check + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {"chunked and a length", put + session + "Transfer-Encoding: chunked\r\nContent-Length: 10\r\n\r\n", 411},
      {"chunked request of another method",
       "PATCH /configuration HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n", 411},
      {"save without a length", put + session + "\r\n", 411},
      {"check without a length", check + "\r\n", 411},
      {"length over the cap", put + session + "Content-Length: 150000000\r\n\r\n", 413},
      {"length beyond any number", put + session + "Content-Length: 99999999999999999999999999\r\n\r\n", 413},
      {"length not a number", put + session + "Content-Length: 12abc\r\n\r\n", 400},
      {"length given twice", put + session + "Content-Length: 10\r\nContent-Length: 20\r\n\r\n", 400},
      {"compressed body", put + session + "Content-Encoding: gzip\r\nContent-Length: 100\r\n\r\n", 415},
      {"save without a session", put + "Content-Length: 1000000\r\n\r\n", 401},
      {"another host",
       "PUT /configuration/" + id_ + " HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 1000000\r\n\r\n", 403},
      {"a foreign page", put + session + "Origin: http://evil.example\r\nContent-Length: 1000000\r\n\r\n", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The connection is not kept, so each case starts on a new one and no earlier request can
    // influence the answer.
    EXPECT_EQ(status_without_body(port(), c.head, std::chrono::seconds(5)), c.status);
  }

  // A chunked save of 150 MB is refused at once; the service reads none of it and its memory
  // stays where it was.
  auto peak_kib = [this] {
    // VmHWM is the highest resident memory the process has reached so far, so a short rise is seen
    // even when the reading comes after it.
    std::ifstream status("/proc/" + std::to_string(service_->pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0L;
  };
  const long before = peak_kib();
  // Filled by status_without_body below, so the flood goes on over the very connection that has
  // just been answered 411.
  int fd = -1;
  EXPECT_EQ(
      status_without_body(port(), put + session + "Transfer-Encoding: chunked\r\n\r\n", std::chrono::seconds(5), &fd),
      411);
  // Sends `block` 150 times, or until the service stops taking it; true when all of it went.
  auto all_taken = [](int sock, const std::string& block) {
    std::size_t sent = 0;
    for (int i = 0; i < 150; ++i) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error. Without it the SIGPIPE
      // would end the whole test program.
      const ssize_t n = send(sock, block.data(), block.size(), MSG_NOSIGNAL);
      // Zero or an error means that the service no longer takes data, which is the outcome wanted
      // here.
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close(sock);
    // A short write counts as not all taken, since only the bytes really sent are added up.
    return sent == std::size_t{150} * block.size();
  };
  // Each block is a well-formed chunk: hexadecimal 100000 is 1048576, the length of the data that
  // follows. The refusal can therefore not be explained by broken framing.
  EXPECT_FALSE(all_taken(fd, "100000\r\n" + std::string(0x100000, '[') + "\r\n")) << "the service kept reading";
  // A header without end is cut off at the request's byte budget too.
  fd = connect_raw(port());
  // The X-Flood field is left open without a line end, so the flood that follows is one header
  // value that keeps growing.
  const std::string flood = "GET /configuration HTTP/1.1\r\n" + host + "X-Flood: ";
  send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
  EXPECT_FALSE(all_taken(fd, std::string(0x100000, 'a'))) << "the service kept reading";
  // About 150 MiB were offered twice over; a growth below 16 MiB shows that neither body nor
  // header was collected. The peak was first read after the table, so only these two floods count.
  EXPECT_LT(peak_kib() - before, 16 * 1024) << "peak memory grew from " << before << " KiB";
  EXPECT_EQ(get_record()["nomBorne"], seed_["nomBorne"]);
}

TEST_F(ConfigServiceTest, PasswordCreationAndCheck) {
  const std::string create = "/configuration/password";
  const std::string check = "/configuration/password/validation";
  // Holds a blank, signs and digits, so that any change to the text on its way through JSON and
  // hashing would show up in the check.
  const std::string secret = "Sel&Poivre 2024!";
  // The order of the steps matters, as they act on one service: the refused creations must leave
  // no password, or the later "create" would answer 409 in place of 201. The wrong password is the
  // right one with a blank added, which shows that passwords are not trimmed.
  struct Step {
    const char* name;
    std::string path;
    std::string body;
    int status;
  } steps[] = {
      {"check before any password", check, Json{{"id", id_}, {"password", secret}}.dump(), 409},
      {"no password member", create, Json{{"id", id_}}.dump(), 400},
      {"empty password", create, Json{{"id", id_}, {"password", ""}}.dump(), 406},
      {"password as number", create, Json{{"id", id_}, {"password", 1234}}.dump(), 406},
      {"unknown record", create, Json{{"id", "inconnu"}, {"password", secret}}.dump(), 404},
      {"create", create, Json{{"id", id_}, {"password", secret}}.dump(), 201},
      {"create again", create, Json{{"id", id_}, {"password", "autre"}}.dump(), 409},
      {"right password", check, Json{{"id", id_}, {"password", secret}}.dump(), 200},
      {"wrong password", check, Json{{"id", id_}, {"password", secret + " "}}.dump(), 403},
      {"unknown record check", check, Json{{"id", "inconnu"}, {"password", secret}}.dump(), 404},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    auto res = client().Post(s.path.c_str(), s.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, s.status);
    // No answer repeats the password, whatever its status.
    EXPECT_EQ(res->body.find(secret), std::string::npos);
    // A creation or an accepted check opens a session: a new random token each time.
    const std::string token = session_token(res->body);
    // The division keeps the class of the status: 200 and 201 both give 2. So a token must come
    // with each success and with no refusal.
    EXPECT_EQ(!token.empty(), res->status / 100 == 2) << res->body;
    if (!token.empty()) {
      EXPECT_EQ(token.size(), 64u);
      EXPECT_NE(token, token_);
      // Keeping the newest token serves two ends: the next step compares with it, and save_body()
      // below sees that a password exists.
      token_ = token;
    }
  }
  // Creating the password ends the first connection in the stored record itself.
  Json record = get_record();
  EXPECT_EQ(record["firstConnection"], false);
  Json body = save_body();
  // With a password in place, a save cannot bring the record back to the first connection; the
  // same body with false is accepted right after.
  body["firstConnection"] = true;
  EXPECT_EQ(put(body)->status, 406);
  body["firstConnection"] = false;
  EXPECT_EQ(put(body)->status, 200);
}

TEST_F(ConfigServiceTest, PasswordIsStoredAsArgon2idAndNeverWritten) {
  const std::string secret = "Croque-Monsieur#42";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  ASSERT_EQ(post_password("/configuration/password/validation", secret)->status, 200);
  // Stopped first, so the database and the log are read as the service leaves them.
  ASSERT_EQ(service_->stop(), 0);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((data_dir() / "config-service.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT hash FROM admin_password", -1, &query, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  const std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
  sqlite3_finalize(query);
  sqlite3_close(db);
  // This prefix starts the usual text form of an Argon2id hash, which carries its parameters and
  // salt along with the hash.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;

  // Scans the whole test folder and not just the data, so the service's log is searched for the
  // password as well.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(read_bytes(entry.path()).find(secret), std::string::npos);
  }
}

// Wrong passwords in a row, as the service keeps them.
std::int64_t stored_failures(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  // Stays at -1 when the file or the query fails, which can be mistaken for no real count, not
  // even zero.
  std::int64_t failures = -1;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* query = nullptr;
    // The sum over an empty table is NULL, which coalesce turns into 0. No failures recorded and a
    // count set back to zero therefore read the same.
    if (sqlite3_prepare_v2(db, "SELECT coalesce(sum(failures), 0) FROM password_backoff", -1, &query, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
      failures = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return failures;
}

// The count lives in the data file, so a restart gives no new free guesses. It slows answers down
// but locks nobody out: the right password is accepted straight after six wrong ones and sets the
// count back to zero.
TEST_F(ConfigServiceTest, RepeatedFailuresAreCountedAcrossRestartsButNeverLockTheRightPassword) {
  const std::string check = "/configuration/password/validation";
  const std::string secret = "Tarte-Tatin";
  const auto database = data_dir() / "config-service.sqlite3";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  for (int attempt = 1; attempt <= 5; ++attempt) {
    SCOPED_TRACE(attempt);
    // Past the free guesses the status is still 403; the pacing shows in the time an answer takes,
    // not in another status.
    EXPECT_EQ(post_password(check, "faux")->status, 403);
  }
  EXPECT_EQ(stored_failures(database), 5);
  // Same data folder, new process: the sixth failure must add to the five stored before.
  start();
  EXPECT_EQ(post_password(check, "faux")->status, 403);
  EXPECT_EQ(stored_failures(database), 6);
  // The right password right after: accepted, and the count starts again.
  EXPECT_EQ(post_password(check, secret)->status, 200);
  EXPECT_EQ(stored_failures(database), 0);
}

TEST_F(ConfigServiceTest, RightPasswordGetsInWhileGuessesFlood) {
  const std::string check = "/configuration/password/validation";
  const std::string secret = "Blanquette";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  // Two clients guessing, each a wrong password every 50 ms; meanwhile the right one, sent
  // once a second, is let in every time, and the guesses stay within the pace.
  std::atomic<bool> guessing{true};
  // Counts are shared by both guessing threads and read after they have been joined.
  std::atomic<int> guesses{0};
  std::atomic<int> other_answers{0};
  // Hides the fixture's start() within this test, so the service cannot be restarted by that name
  // here.
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> guessers;
  for (int i = 0; i < 2; ++i)
    guessers.emplace_back([&] {
      while (guessing) {
        auto res = post_password(check, "devine");
        // Anything else, a lost connection or an unexpected status alike, is counted apart. The
        // test demands zero of those, so a flood is answered by the protocol and not by dropped
        // requests.
        if (res && res->status == 403) {
          ++guesses;
        } else {
          ++other_answers;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  // The statuses are collected and compared at the end, so a refusal in the middle does not leave
  // the test while the threads still run. Zero stands for no answer.
  std::vector<int> right;
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto res = post_password(check, secret);
    right.push_back(res ? res->status : 0);
  }
  // Must be cleared before the joins, since the guessing loops end on nothing else.
  guessing = false;
  for (auto& thread : guessers) thread.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Five successes in a row: the pause is served by the guesses, and does not make the right
  // password wait past the client's time limit.
  EXPECT_EQ(right, std::vector<int>(5, 200));
  EXPECT_EQ(other_answers, 0);
  // Each right password starts the count again: three free guesses, then one per pause.
  EXPECT_LE(guesses, 5 * 3 + 3 + static_cast<int>(seconds / 0.25)) << "in " << seconds << " s";
}

// The origin must match an allowed one exactly, for plain reads, preflights and saves alike. An
// allowed origin is repeated in the answer; any other gets 403 and no CORS header, so the browser
// keeps the answer from the page.
TEST_F(ConfigServiceTest, CorsAnswersOnlyTheExactAllowedOrigins) {
  start({"--allow-origin", "http://127.0.0.1:5173"});
  login();
  // The refused ones differ from plausible origins by little: a longer host name, another scheme,
  // one more digit in the port, a slash at the end. They would pass a comparison by prefix or by
  // part. "null" is what browsers send for pages without an origin of their own.
  struct Case {
    const char* origin;
    bool allowed;
  } cases[] = {
      {"kiosk://localhost", true},
      {"http://127.0.0.1:5173", true},
      // The page's development server only when the development scripts ask for it.
      {"http://localhost:1420", false},
      {"http://127.0.0.1:1420", false},
      {"http://evil.example", false},
      {"null", false},
      {"kiosk://localhost.evil.example", false},
      {"http://localhost:14200", false},
      {"https://localhost:1420", false},
      {"http://localhost:1420/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    auto get = client().Get("/configuration", {{"Origin", c.origin}});
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, c.allowed ? 200 : 403);
    // A header that is absent reads as an empty text, so the empty side of the choice means that
    // the header must not be there.
    EXPECT_EQ(get->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");

    // Browsers send this request first when a page wants to PUT JSON, and give up on the save if
    // it fails. It carries no token, so it must be answered without one.
    auto preflight =
        client().Options(("/configuration/" + id_).c_str(), {{"Origin", c.origin},
                                                             {"Access-Control-Request-Method", "PUT"},
                                                             {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, c.allowed ? 204 : 403);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
    if (c.allowed) {
      EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);
      // Authorization has to be listed, or a browser would not let the page send its session
      // token.
      EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type, Authorization");
    }

    // A refusal the page must read (406) carries the origin too.
    Json body = save_body();
    // One second is below the allowed 60, so an accepted origin gets as far as the check of the
    // values (406), while a foreign one is stopped before it (403).
    body["delai"] = 1;
    auto save =
        client().Put(("/configuration/" + id_).c_str(), {{"Origin", c.origin}, {"Authorization", "Bearer " + token_}},
                     body.dump(), "application/json");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->status, c.allowed ? 406 : 403);
    EXPECT_EQ(save->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
  }
}

// A page loaded under another name that has been made to point at the loopback address still sends
// that name in Host. Comparing the name and the port refuses it even though the connection itself
// is local.
TEST_F(ConfigServiceTest, HostHeaderMustNameThisService) {
  const std::string p = std::to_string(port());
  // The port is part of the match: the bare address and the neighbouring port are refused. The
  // name is matched in any case, and an empty Host is refused like a foreign one.
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + p, 200},
      {"localhost:" + p, 200},
      {"LOCALHOST:" + p, 200},
      {"evil.example", 403},
      {"evil.example:" + p, 403},
      {"127.0.0.1", 403},
      {"localhost:" + std::to_string(port() + 1), 403},
      {"127.0.0.1:" + p + ".evil.example", 403},
      {"", 403},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    auto res = client().Get("/configuration", {{"Host", c.host}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    auto preflight =
        client().Options("/configuration",
                         {{"Host", c.host}, {"Origin", "kiosk://localhost"}, {"Access-Control-Request-Method", "GET"}});
    ASSERT_TRUE(preflight);
    // The preflight follows the same rule with its own success status, so an allowed origin does
    // not make up for a foreign Host.
    EXPECT_EQ(preflight->status, c.status == 200 ? 204 : 403);
  }
}

TEST_F(ConfigServiceTest, ListensOnLoopbackOnly) {
  // /proc/net/tcp lists listening sockets with their local address in hexadecimal.
  std::ifstream tcp("/proc/net/tcp");
  std::string line;
  char wanted[16];
  // The table prints ports as four upper-case hexadecimal digits: port 5173 becomes ":1435".
  std::snprintf(wanted, sizeof wanted, ":%04X", port());
  int listening = 0;
  while (std::getline(tcp, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // State 0A is a listening socket. The local column holds eight digits of address, a colon and
    // four of port, 13 characters in all, so from position 8 on it is the port with its colon. The
    // heading line drops out because its fourth word is not 0A.
    if (state != "0A" || local.size() < 13 || local.substr(8) != wanted) continue;
    ++listening;
    EXPECT_EQ(local.substr(0, 8), "0100007F");
  }
  // Exactly one, so the loop above cannot pass by having matched nothing.
  EXPECT_EQ(listening, 1);
  // A listener on IPv6 would appear only in this second table, so it is searched for the port as
  // well.
  std::ifstream tcp6("/proc/net/tcp6");
  while (std::getline(tcp6, line)) EXPECT_EQ(line.find(std::string(wanted) + " "), std::string::npos);
}

// Each of six rounds kills the service while a client saves without a break, restarts it on the
// same folder and compares record and history with what was sent. The record must be one of the
// saves in full, at least as new as the last one acknowledged. The rounds share one history, so
// later ones also cover the dropping of old versions.
TEST_F(ConfigServiceTest, RecordAndHistoryAreWholeAfterAKillDuringSaves) {
  login();
  const Json old_record = get_record();
  // The record that the first save of the round replaces, and so the oldest version which that
  // round adds.
  Json before_round = old_record;
  // Summed over all rounds, since the history is not emptied by a restart.
  int saves_committed = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // Built in full before the thread starts and not changed afterwards, so writer and test can
    // both read it without a lock.
    std::vector<Json> sent;
    constexpr int kSaves = 300;
    for (int i = 0; i < kSaves; ++i) {
      Json body = save_body();
      // The round and the number make every body unique, so a stored record can match only one of
      // them.
      body["nomRestaurant"] = "Restaurant " + std::to_string(round) + "-" + std::to_string(i);
      // Large enough that a save spans many pages of the file.
      body["traduction"]["accueil"]["titre"] = std::string(40'000 + i, static_cast<char>('a' + i % 26));
      // Runs from 60 to 359, within the limits for this delay, so no save of the round is refused
      // for its values.
      body["delai"] = 60 + i;
      sent.push_back(body);
    }
    // The index of the last save answered with 200, or -1 before the first.
    std::atomic<int> acknowledged{-1};
    std::thread writer([&] {
      auto cli = client();
      for (int i = 0; i < kSaves; ++i) {
        auto res = cli.Put(("/configuration/" + id_).c_str(), session(), sent[i].dump(), "application/json");
        // The kill shows up here as a missing answer and ends the thread; the saves after it are
        // not sent.
        if (!res || res->status != 200) return;
        acknowledged = i;
      }
    });
    // From 5 in the first round to 40 in the last, so the kill meets the database in different
    // states, with most of the 300 saves still to come.
    const int kill_after = 5 + 7 * round;
    // Waits for at most 30 seconds (3000 times 10 ms), so a service that stops answering fails the
    // test and does not hang it.
    for (int waited = 0; acknowledged < kill_after && waited < 3000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    service_->kill_hard();
    // Joined before anything is compared, so `acknowledged` can no longer change.
    writer.join();
    ASSERT_GE(acknowledged, kill_after);

    start();
    const Json stored = get_record();
    ASSERT_TRUE(stored.is_object());
    // The stored form of a body: the identifier in front, then the keys as sent. The bodies
    // themselves carry no _id.
    auto as_stored = [this](const Json& body) {
      Json record = Json{{"_id", id_}};
      for (const auto& [key, value] : body.items()) record[key] = value;
      return record;
    };
    int found = -2;  // -1: the record from before the first round
    // Possible in the first round alone. In a later one, a record older than the round matches
    // nothing and found stays at -2, which fails.
    if (round == 0 && stored == old_record) found = -1;
    for (int i = 0; i < kSaves && found == -2; ++i)
      if (stored == as_stored(sent[i])) found = i;
    // Whole, and never older than the last save acknowledged before the kill.
    EXPECT_GE(found, acknowledged.load()) << stored.dump().substr(0, 300);

    // The history agrees: newest first, the records this round's saves replaced, in order, and
    // before them the record the round started from; never more than its size.
    const auto versions = stored_history();
    // Saves 0 to found were committed, so finding 6 adds 7 and finding -1 adds none.
    saves_committed += found + 1;
    // Every committed save left one version, up to the history's size. The password creation in
    // login() counts for none.
    ASSERT_EQ(versions.size(), static_cast<std::size_t>(std::min(saves_committed, kHistorySize)));
    for (int k = 0; k <= found && k < static_cast<int>(versions.size()); ++k) {
      SCOPED_TRACE("version " + std::to_string(k) + " from the newest");
      // Save number n replaced save n - 1, so counting back from the newest, version k is
      // sent[found - 1 - k]. With found at 6, version 0 is sent[5], version 5 is sent[0] and
      // version 6 is the record from before the round.
      const Json expected = k == found ? before_round : as_stored(sent[found - 1 - k]);
      ASSERT_EQ(versions[k], expected) << versions[k].dump().substr(0, 300);
    }
    // What was found after this kill is what the next round's first save replaces.
    before_round = stored;
  }
  ASSERT_EQ(service_->stop(), 0);

  const auto database = data_dir() / "config-service.sqlite3";
  // SQLite's own check of the whole file, after six kills and recoveries.
  EXPECT_EQ(testing::stored_value(database, "PRAGMA integrity_check"), "ok");
  // The journal mode is stored in the database file, so a separate connection can read which one
  // the service has set.
  EXPECT_EQ(testing::stored_value(database, "PRAGMA journal_mode"), "wal");
}

// The nesting has to be counted while reading, before any structure is built from it. Where the
// deep value sits under a named key the answer names that key; under an empty name, or with a list
// at the top, it speaks of the body as a whole.
TEST_F(ConfigServiceTest, DeepNestingIsRefusedNamingTheKey) {
  login();
  // About 150 KB: well under the size cap, deep enough to exhaust a stack if built recursively.
  const std::string deep = std::string(75'000, '[') + std::string(75'000, ']');
  Json body = save_body();
  std::string text = body.dump();
  const std::string key = "\"imagesCarrousel\":";
  // The end of the key's text, which is where its value begins.
  const auto at = text.find(key) + key.size();
  // The list is replaced as text, from its opening bracket to the first closing one, so the test
  // itself does not have to build a value 75'000 levels deep.
  text.replace(at, text.find(']', at) + 1 - at, deep);
  auto res = client().Put(("/configuration/" + id_).c_str(), session(), text, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 406);
  EXPECT_EQ(Json::parse(res->body), "imagesCarrousel est imbriqué sur trop de niveaux (64 au plus)");

  // The password paths read bodies too, without a session, so the same bound has to hold there.
  for (const char* path : {"/configuration/password", "/configuration/password/validation"}) {
    SCOPED_TRACE(path);
    res = client().Post(path, "{\"id\":\"" + id_ + "\",\"password\":" + deep + "}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 406);
    EXPECT_EQ(Json::parse(res->body), "password est imbriqué sur trop de niveaux (64 au plus)");
  }
  // Every other shape too: a list at the top, a member whose name is empty, inside or alone.
  const Json before = get_record();
  const std::string too_deep = "Le corps de la requête est imbriqué sur trop de niveaux (64 au plus)";
  // The last two shapes are cut from a valid save: one drops the opening brace and puts the empty
  // name in front, the other drops the closing brace and adds it at the end. The place of the deep
  // member must not matter.
  struct Shape {
    const char* name;
    std::string text;
  } shapes[] = {
      {"top-level list", deep},
      {"empty key alone", "{\"\":" + deep + "}"},
      {"empty key among the record's", "{\"\":" + deep + "," + save_body().dump().substr(1)},
      {"unnamed after named", save_body().dump().substr(0, save_body().dump().size() - 1) + ",\"\":" + deep + "}"},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    res = client().Put(("/configuration/" + id_).c_str(), session(), shape.text, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 406);
    EXPECT_EQ(Json::parse(res->body), too_deep);
    res = client().Post("/configuration/password/validation", shape.text, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 406);
  }
  EXPECT_EQ(get_record(), before);
}

// A raw loopback connection, for clients that misbehave on purpose.
int connect_raw(int port) {
  // Close-on-exec keeps the descriptor out of the service processes that a test starts later. An
  // inherited copy would hold the connection open after the test has closed its own.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    // Callers have to look for -1: a descriptor is handed out only for a connection that stands,
    // and it is then theirs to close.
    return -1;
  }
  return fd;
}

// True once the service has closed the connection (bounded wait).
bool closed_by_service(int fd, std::chrono::seconds within) {
  // A steady clock, so a change of the system's time neither shortens nor lengthens the wait.
  const auto end = std::chrono::steady_clock::now() + within;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // Waits in steps of 200 ms, so the limit is looked at again even if nothing arrives.
    if (poll(&p, 1, 200) > 0) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      // An answer sent before the close is read and thrown away; only the end of the stream or a
      // reset counts as closed.
      if (n <= 0) return true;
    }
  }
  return false;
}

int status_without_body(int port, const std::string& head, std::chrono::seconds within, int* fd_out) {
  const int fd = connect_raw(port);
  // Returns before fd_out is touched, so the caller's value stays as it was, for instance -1.
  if (fd < 0) return 0;
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + within;
  char buffer[4096];
  // The first line is enough, as it holds the status. It may arrive in pieces, so they are joined
  // until the line end is there.
  while (answer.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  // With fd_out the connection stays open and becomes the caller's to close. Otherwise it is
  // closed here.
  if (fd_out != nullptr) {
    *fd_out = fd;
  } else {
    close(fd);
  }
  // The prefix "HTTP/1.1 " is 9 characters long, and atoi stops at the blank after the number:
  // "HTTP/1.1 411 Length Required" gives 411.
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

TEST_F(ConfigServiceTest, SlowAndHalfOpenClientsNeverBlockTheOthers) {
  login();
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  // No blank line follows, so this request is not complete however much of it is sent.
  const std::string head = "GET /configuration HTTP/1.1\r\n" + host + "X-Slow: ";
  // Twelve clients sending their headers one byte every 300 ms, and four that send a save's
  // headers and a part of its body, then nothing.
  std::vector<int> slow;
  for (int i = 0; i < 12; ++i) slow.push_back(connect_raw(port()));
  std::vector<int> half_open;
  for (int i = 0; i < 4; ++i) {
    const int fd = connect_raw(port());
    // Announces 5000 bytes and sends only the first few, so the service is left waiting for the
    // rest of an otherwise well-formed save.
    const std::string start = "PUT /configuration/" + id_ + " HTTP/1.1\r\n" + host + "Authorization: Bearer " + token_ +
                              "\r\nContent-Type: application/json\r\nContent-Length: 5000\r\n\r\n{\"nomBorne\":";
    ASSERT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    half_open.push_back(fd);
  }
  std::atomic<bool> done{false};
  // At one byte every 300 ms the header text, some 60 bytes, takes about 18 seconds. Then it
  // starts again from its beginning, so the slow clients do not fall silent by themselves.
  std::thread trickle([&] {
    for (std::size_t i = 0; !done; ++i) {
      for (int fd : slow) send(fd, &head[i % head.size()], 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });

  // Meanwhile every other client is answered, one after another, with no long wait.
  for (int i = 0; i < 20; ++i) {
    // A new client for each round, so each answer needs a new connection to be accepted while
    // sixteen stalled ones are open. The limits of 3 seconds are far below the time those stay.
    httplib::Client cli("127.0.0.1", port());
    cli.set_connection_timeout(3, 0);
    cli.set_read_timeout(3, 0);
    auto res = cli.Get("/configuration");
    ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
  }
  // The stalled ones are cut off: a request must arrive whole within its time limit.
  for (int fd : half_open) EXPECT_TRUE(closed_by_service(fd, std::chrono::seconds(30)));
  // These clients are still sending when they are cut off, so the limit applies to the request as
  // a whole and is not renewed by each byte.
  for (int fd : slow) EXPECT_TRUE(closed_by_service(fd, std::chrono::seconds(30)));
  done = true;
  trickle.join();
  // Closed only after the thread has ended. Earlier, the number could go to another connection and
  // the thread would send into that one.
  for (int fd : slow) close(fd);
  for (int fd : half_open) close(fd);
  // The half-sent saves named this key, and none of it may have reached the record.
  EXPECT_EQ(get_record()["nomBorne"], seed_["nomBorne"]);
}

// The resident memory of a process, in KiB, from /proc (0 when it is gone).
long resident_kib(pid_t pid) {
  // For a process that is gone the file does not open, the loop does not run, and the result is 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Sends `head` then `line` over and over (at most `times`) until the service cuts the
// connection; true when it did.
bool sends_until_cut(int fd, const std::string& head, const std::string& line, std::size_t times) {
  // A head that cannot be sent whole means the connection was already cut, which counts as the
  // outcome looked for.
  if (send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) return true;
  // A thousand lines to each call, so the flood depends on the service and not on the cost of many
  // small writes.
  std::string chunk;
  for (std::size_t i = 0; i < 1000; ++i) chunk += line;
  // `times` counts lines, not calls: 190'000 lines go out in 190 sends.
  for (std::size_t sent = 0; sent < times; sent += 1000)
    if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return true;
  // The system may have buffered all of it although the service stopped reading, so the cut can
  // still come after the last send.
  return closed_by_service(fd, std::chrono::seconds(15));
}

TEST_F(ConfigServiceTest, HeaderFloodsAreCutBeforeTheyAreStored) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  // Header blocks a client may send, and ones past the bounds (fields or bytes).
  struct Case {
    const char* name;
    std::size_t fields;
    std::size_t field_bytes;
    bool answered;
  } cases[] = {
      {"forty small fields", 40, 20, true},
      {"sixty fields", 60, 20, true},
      {"a hundred fields", 100, 20, false},
      {"a few long fields", 4, 3000, true},
      {"fields adding up past the bytes", 10, 3000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string head = "GET /configuration HTTP/1.1\r\n" + host;
    for (std::size_t i = 0; i < c.fields; ++i)
      head += "X-F" + std::to_string(i) + ": " + std::string(c.field_bytes, 'v') + "\r\n";
    // Whatever is not a 200 counts as turned away, a connection closed without any status
    // included.
    EXPECT_EQ(status_without_body(port(), head + "\r\n", std::chrono::seconds(10)) == 200, c.answered);
  }

  // Two dozen local clients, each sending a request line and then tiny header fields without
  // end, about 1.1 MiB each: none is stored whole, and meanwhile a client is answered.
  const pid_t pid = service_->pid();
  // Read before the flood starts, so the growth measured at the end is that of the flood alone.
  const long before = resident_kib(pid);
  std::atomic<long> peak{before};
  std::atomic<int> cut{0};
  std::atomic<bool> flooding{true};
  std::vector<std::thread> flood;
  for (int i = 0; i < 24; ++i)
    flood.emplace_back([&] {
      const int fd = connect_raw(port());
      if (fd < 0) return;
      // Counts the clients that the service cut off. The total must reach 24, so not one of them
      // may be left to send everything unchallenged.
      if (sends_until_cut(fd, "GET /configuration HTTP/1.1\r\n" + host, "a00:b\r\n", 190'000)) ++cut;
      close(fd);
    });
  std::thread watch([&] {
    // Looks at the memory every 20 ms and keeps the highest value. This thread alone writes `peak`
    // while the flood runs.
    while (flooding) {
      peak = std::max(peak.load(), resident_kib(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  httplib::Client cli("127.0.0.1", port());
  cli.set_connection_timeout(10, 0);
  cli.set_read_timeout(10, 0);
  // Sent while the flood is running; its result is looked at only after the threads have been
  // joined, since leaving the test with a thread unjoined would end the program.
  auto during = cli.Get("/configuration");
  for (auto& thread : flood) thread.join();
  flooding = false;
  watch.join();
  ASSERT_TRUE(during) << httplib::to_string(during.error());
  EXPECT_EQ(during->status, 200);
  EXPECT_EQ(cut, 24);
  // Signal 0 sends nothing and only asks whether the process exists.
  EXPECT_EQ(kill(pid, 0), 0) << "the service is gone";
  EXPECT_LT(peak - before, 32 * 1024) << "KiB more while flooded, from " << before;
  EXPECT_EQ(get_record(), seed_);
}

TEST_F(ConfigServiceTest, ConnectionsPastTheWaitingLineAreTurnedAway) {
  // Every worker held and the line full: the next connections are answered 503 at once, and
  // the others once the held ones end.
  const std::string head = "GET /configuration HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\nX-Slow: ";
  // Opened and then left alone: each holds its place because its headers have no end.
  std::vector<int> held;
  for (int i = 0; i < 64 + 64; ++i) {
    const int fd = connect_raw(port());
    ASSERT_GE(fd, 0);
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    held.push_back(fd);
  }
  // Gives the service time to take up all 128 connections. Sent too early, the next request could
  // still find a place in the line.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int status = status_without_body(
      port(), "GET /configuration HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\n\r\n",
      std::chrono::seconds(5));
  EXPECT_EQ(status, 503);
  // Closing the clients' ends lets the service give up on those requests and serve again.
  for (int fd : held) close(fd);
  httplib::Client cli("127.0.0.1", port());
  // Longer than the usual limit, because this request may have to wait until the held ones have
  // been cleared.
  cli.set_read_timeout(30, 0);
  auto res = cli.Get("/configuration");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
}

// Adds to the fixture the settings that the load driver needs, taken from the running service.
class ConfigServiceLoadTest : public ConfigServiceTest {
 protected:
  // The state of a kiosk in use: a password, so saves carry firstConnection false.
  LoadSettings load_settings() {
    login("Cassoulet");
    Json body = save_body();
    // This save makes the stored record exactly the one that the settings name, so a later test
    // can tell it from what the driver sends.
    EXPECT_EQ(put(body)->status, 200);
    // Port and token are copies of the present state: a test that restarts the service has to set
    // the port again, while the token stays good across the restart.
    return LoadSettings{.port = port(), .id = id_, .save_body = body, .password = "Cassoulet", .token = token_};
  }
};

// Many requests of different kinds at once must give only answers that the protocol knows, and
// every record read must be one that was sent. The driver does the counting; this test sets how
// long it runs and judges the figures.
TEST_F(ConfigServiceLoadTest, MixedLoadGetsOnlyProtocolAnswersAndWholeRecords) {
  LoadSettings settings = load_settings();
  settings.duration = std::chrono::seconds(6);
  LoadDriver driver(settings);
  // Stays false here, so the run ends by its duration.
  std::atomic<bool> stop{false};
  const auto figures = driver.run(stop);
  std::string problems;
  for (const auto& problem : figures.problems) problems += problem + "\n";
  EXPECT_EQ(figures.unexpected, 0) << problems;
  EXPECT_EQ(figures.failed_connections, 0) << problems;
  EXPECT_EQ(figures.foreign_records, 0) << problems;
  // at() throws for a method that was never used, so a run lacking one of the three kinds cannot
  // pass unseen.
  EXPECT_GT(figures.requests.at("GET"), 0);
  EXPECT_GT(figures.requests.at("PUT"), 0);
  EXPECT_GT(figures.requests.at("POST"), 0);
  // The last save acknowledged is not necessarily the last committed, but one of them is there.
  EXPECT_EQ(driver.sent_records().count(get_record().dump()), 1u);
}

TEST_F(ConfigServiceLoadTest, RecordIsACommittedOneAfterKillsUnderLoad) {
  const LoadSettings settings = load_settings();
  // A fixed start value, so the pauses before the kills are the same in every run.
  std::mt19937 random(20261217);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    LoadSettings each = settings;
    // Each restart gets a new port, so the settings are copied and corrected in every round.
    each.port = port();
    // Longer than a round should need: the kill is meant to come while the driver is still at
    // work.
    each.duration = std::chrono::seconds(30);
    LoadDriver driver(each);
    std::atomic<bool> stop{false};
    std::thread load([&] { driver.run(stop); });
    // A random moment once saves are flowing.
    for (int waited = 0; driver.acknowledged_records().empty() && waited < 3000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Between 0 and 1499 ms after the first acknowledged save, so the kills fall at different
    // points of the work.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1500));
    service_->kill_hard();
    // Set after the kill, so the load was still on when the service died. Without it the driver
    // would go on against a dead port until its time is up.
    stop = true;
    load.join();

    start();
    const std::string stored = get_record().dump();
    // Read again after the join, when no more answers can be added.
    const auto acknowledged = driver.acknowledged_records();
    EXPECT_FALSE(acknowledged.empty());
    // Whole: exactly one of the records sent, and once a save was acknowledged, not the older one.
    EXPECT_EQ(driver.sent_records().count(stored), 1u) << stored.substr(0, 600);
    if (!acknowledged.empty()) EXPECT_NE(stored, driver.stored_form(each.save_body));
  }
}

TEST_F(ConfigServiceTest, FullDiskDuringASaveKeepsTheOldRecord) {
  login();
  // A first save, then a restart whose files may grow only a little: the next large save finds
  // the disk full. (A file-size limit stands in for the full disk; its signal is ignored, so
  // writes fail as they do on a full disk.)
  Json body = save_body();
  body["nomBorne"] = "Avant le disque plein";
  ASSERT_EQ(put(body)->status, 200);
  // The service is stopped first, so that the size read below is that of a database at rest.
  ASSERT_EQ(service_->stop(), 0);
  const auto database = data_dir() / "config-service.sqlite3";
  const auto size = std::filesystem::file_size(database);

  rlimit before{};
  // Kept in order to put the test's own limit back after the start.
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limited = before;
  // 48 KiB above the present size leaves room for what a start and a small save write, but not for
  // the 400'000 bytes of the large save below. Only the soft limit is lowered, so it may be raised
  // again.
  limited.rlim_cur = size + 48 * 1024;
  // Ignored before the limit is set, since going over it would otherwise end the process. An
  // ignored signal stays ignored in a program started from here, which is how the service comes to
  // see a failed write instead.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limited);
  std::string failure;
  service_ = ServiceProcess::start({"--port", "0", "--data", data_dir().string()}, log_file(), &failure);
  // The child has taken its limits over at its start, so restoring them here changes only the test
  // process. This stands before the ASSERT, which could leave the test with the limit still on.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(service_) << failure;

  Json large = body;
  large["nomBorne"] = "Trop grand pour le disque";
  large["traduction"]["accueil"]["titre"] = std::string(400'000, 'x');
  auto res = put(large);
  ASSERT_TRUE(res);
  // The service reports the failed write as its own failure and keeps running; the answer says
  // which configuration is still in force.
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(Json::parse(res->body),
            "La configuration n'a pas pu être enregistrée (écriture impossible sur le disque) ; "
            "la configuration précédente est conservée");
  EXPECT_EQ(get_record()["nomBorne"], "Avant le disque plein");

  // Still serving: a save that fits goes through, and survives a restart.
  body["nomBorne"] = "Après le disque plein";
  res = put(body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // This restart is under the normal limits again, so the record read afterwards comes from a file
  // without the restriction.
  start();
  EXPECT_EQ(get_record()["nomBorne"], "Après le disque plein");
}

TEST_F(ConfigServiceTest, ReseedForgetsRecordAndPassword) {
  login("Cassoulet");
  Json body = save_body();
  body["nomBorne"] = "Borne du fond";
  ASSERT_EQ(put(body)->status, 200);

  start();  // a plain restart keeps everything
  EXPECT_EQ(get_record()["nomBorne"], "Borne du fond");

  // Unlike the restart before it, this one throws away record, password and sessions and begins
  // again from the seed.
  start({"--reseed"});
  EXPECT_EQ(get_record(), seed_);
  // The sessions of the forgotten password end with it.
  body["firstConnection"] = true;
  EXPECT_EQ(put(body)->status, 401);
  EXPECT_EQ(post_password("/configuration/password/validation", "Cassoulet")->status, 409);
  EXPECT_EQ(post_password("/configuration/password", "Choucroute")->status, 201);
}

TEST_F(ConfigServiceTest, LogNamesRequestsButNoBodies) {
  const std::string secret = "Bouillabaisse-13";
  ASSERT_EQ(post_password("/configuration/password", secret)->status, 201);
  // The password was created just above, so login takes the path of an existing one and also opens
  // a session whose token can be looked for in the log.
  login(secret);
  Json body = save_body();
  body["nomRestaurant"] = "Chez Marcel et fils";
  // Makes the save fail on purpose: a refused body is no more to be written to the log than an
  // accepted one.
  body["firstConnection"] = true;
  ASSERT_EQ(put(body)->status, 406);
  ASSERT_EQ(service_->stop(), 0);
  const std::string log = read_bytes(log_file());
  // The method, path and status are there, so the searches below are made on a log that does
  // record requests.
  EXPECT_NE(log.find("POST /configuration/password 201"), std::string::npos) << log;
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(log.find("Chez Marcel"), std::string::npos);
  EXPECT_EQ(log.find(token_), std::string::npos);
}

TEST_F(ConfigServiceTest, BusyPortIsAClearFailure) {
  // Given a data folder of its own, so the port is the one thing the two services have in common
  // and must be the reason for the failure.
  const auto result = ServiceProcess::run_to_exit(
      {"--port", std::to_string(port()), "--data", (dir_ / "other").string()}, dir_ / "other.log");
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.out.find("listening"), std::string::npos);
  EXPECT_NE(result.err.find("already in use"), std::string::npos) << result.err;
  // The service that holds the port is not disturbed by the second one's attempt.
  EXPECT_EQ(client().Get("/configuration")->status, 200);
}

// A port free at the moment (the system's choice for a socket bound to port 0).
int free_port() {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Goes in as the size of the address and comes back as the size filled in, so it has to be set
  // before getsockname.
  socklen_t length = sizeof address;
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Port 0 asks the system to choose, and this call reads the choice back. Closing the socket
  // frees the port for the service started next.
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  close(sock);
  return ntohs(address.sin_port);
}

TEST_F(ConfigServiceTest, ServesTheSocketSystemdHandsOver) {
  // The fixture's own service has to go first, since the activated one uses the same data folder.
  service_.reset();
  const int port = free_port();
  std::string failure;
  // The socket handed over wins over --port.
  service_ =
      ServiceProcess::start_activated(port, {"--port", "1", "--data", data_dir().string()}, log_file(), &failure);
  ASSERT_TRUE(service_) << failure;
  EXPECT_EQ(service_->port(), port);
  EXPECT_EQ(get_record(), seed_);
  // The Host check follows the socket's port.
  auto res = client().Get("/configuration", {{"Host", "localhost:1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 403);
  login();
  EXPECT_EQ(put(save_body())->status, 200);
  EXPECT_EQ(service_->stop(), 0);
}

TEST(ConfigServiceCommandLine, DefaultDataFolderFollowsXdgThenHome) {
  const auto dir = std::filesystem::temp_directory_path() / ("config-service-home-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Copies the value, because the text returned by getenv need not survive a later setenv. An
  // unset variable gives nullopt, which is different from one that is set but empty.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  const auto saved_home = saved("HOME");
  const auto saved_xdg = saved("XDG_DATA_HOME");
  struct Case {
    const char* name;
    bool xdg;
    std::filesystem::path expected;
  } cases[] = {
      {"XDG_DATA_HOME set", true, dir / "xdg" / "kioskadmin" / "config-service"},
      {"HOME only", false, dir / "home" / ".local" / "share" / "kioskadmin" / "config-service"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in both cases, so the first one shows that XDG_DATA_HOME wins when both are there. The
    // service gets these variables from the test process.
    setenv("HOME", (dir / "home").c_str(), 1);
    if (c.xdg) {
      setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::string failure;
    // Started without --data, which is the point here: the folder can come only from the
    // environment.
    auto service = ServiceProcess::start({"--port", "0"}, dir / "log", &failure);
    ASSERT_TRUE(service) << failure;
    EXPECT_EQ(service->stop(), 0);
    EXPECT_TRUE(std::filesystem::exists(c.expected / "config-service.sqlite3"));
  }
  // Put back for the tests that run later in the same process. A variable that was not set before
  // is removed again.
  restore("HOME", saved_home);
  restore("XDG_DATA_HOME", saved_xdg);
  std::filesystem::remove_all(dir);
}

TEST(ConfigServiceCommandLine, HelpAndBadOptions) {
  const auto dir = std::filesystem::temp_directory_path() / ("config-service-cli-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Status 2 stands for a command line that cannot be understood, and 1 for a valid one that could
  // not be carried out. An empty expected text is found in any output, so it leaves that stream
  // unchecked.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {{"--help"}, 0, "--allow-origin ORIGIN", ""},
      {{"--version"}, 0, "kiosk-config-service " KIOSK_VERSION "\n", ""},
      {{"--port", "http"}, 2, "", "--port needs a number"},
      {{"--port", "70000"}, 2, "", "--port needs a number"},
      {{"--port"}, 2, "", "--port needs a number"},
      {{"--listen", "0.0.0.0"}, 2, "", "unknown option '--listen'"},
      {{"--restore"}, 2, "", "--restore needs a version number"},
      {{"--restore", "0"}, 2, "", "--restore needs a version number"},
      {{"--restore", "3x"}, 2, "", "--restore needs a version number"},
      {{"--export"}, 2, "", "--export needs a file, or '-'"},
      {{"--reseed", "--history"}, 2, "", "--reseed starts the service"},
      {{"--history", "--data", (dir / "nowhere").string()}, 1, "", "no configuration is stored in"},
      {{"--port", "0", "--data", (dir / "d").string(), "--seed", (dir / "none.json").string()},
       1,
       "",
       "cannot read the seed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::filesystem::remove(dir / "log");
    const auto result = ServiceProcess::run_to_exit(c.args, dir / "log");
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  std::filesystem::remove_all(dir);
}

// A seed lacking keys is refused with every missing key named, each after the file, as an import
// reports them; the service does not start.
TEST(ConfigServiceCommandLine, SeedLackingKeysNamesEveryOne) {
  const auto dir = std::filesystem::temp_directory_path() / ("config-service-seed-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Json seed = seed_record();
  seed.erase("siret");
  seed.erase("ipTpe");
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the program reads it.
  std::ofstream(dir / "seed.json") << seed.dump();
  const auto result = ServiceProcess::run_to_exit(
      {"--port", "0", "--data", (dir / "d").string(), "--seed", (dir / "seed.json").string()}, dir / "log");
  EXPECT_EQ(result.status, 1);
  for (const char* key : {"siret", "ipTpe"}) {
    SCOPED_TRACE(key);
    // The whole line with its line end is compared, so each missing key needs a line of its own
    // and not a place in a shared list.
    const std::string line =
        "kiosk-config-service: " + (dir / "seed.json").string() + ": " + key + " est obligatoire\n";
    EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
  }
  std::filesystem::remove_all(dir);
}

TEST(ConfigServiceSeed, HoldsEveryKeyAndKioskText) {
  const Json seed = seed_record();
  ASSERT_TRUE(seed["_id"].is_string());
  EXPECT_TRUE(check_record(seed, seed["_id"]).ok());
  // One more than the known keys, for the identifier. Together with the record check above, this
  // leaves no room for a key the rules do not know.
  EXPECT_EQ(seed.size(), record_keys().size() + 1);

  // A dot in a group's name stands for a level: notification.article is looked up as
  // /notification/article.
  const std::map<std::string, std::vector<std::string>> texts = {
      {"accueil", {"titre"}},
      {"choixtypecommande",
       {"titrepage", "fidelite", "boutonoui", "boutonnon", "mail", "titrechoix", "place", "emporter"}},
      {"commande", {"choixarticle"}},
      {"dialogarticle",
       {"annulation", "allergenes", "valeursnutri", "ajout", "confirmer", "choix", "boutonperso", "boutonperso2",
        "indisponible"}},
      {"dialogcodepromo", {"titre", "message", "valider"}},
      {"dialoginactivite", {"suggestion"}},
      {"dialogpanier",
       {"titre", "validation", "articles", "codepromo", "total", "totalavantremise", "remisearticles", "remiseticket",
        "totalapresremise", "vide", "suggestion", "suppression", "suppressionarticle"}},
      {"dialogsuggestions", {"titre", "message", "passer"}},
      {"notfound", {"title"}},
      {"notification.article", {"ajout", "retrait", "modification", "stockepuise"}},
      {"notification.codepromo", {"ajout", "actif", "invalide"}},
      {"notification.calculpromo", {"encours", "appliquees", "aucune"}},
      {"paiement", {"attente", "erreur", "caisse", "borne"}},
      {"panierbar", {"articles", "consulter"}},
      {"validation", {"commande", "valide", "retour", "impression", "erreurimpression"}},
  };
  const Json& traduction = seed["traduction"];
  // The table has 15 entries, but three of them lie under notification, which leaves 12 groups and
  // that one.
  EXPECT_EQ(traduction.size(), 13u);
  EXPECT_EQ(traduction["notification"].size(), 3u);
  std::size_t count = 0;
  for (const auto& [group, keys] : texts) {
    const Json& node = traduction.at(Json::json_pointer("/" + std::regex_replace(group, std::regex("\\."), "/")));
    // The sizes are compared as well as the names, so a text added to the seed and not to this
    // table is noticed.
    EXPECT_EQ(node.size(), keys.size()) << group;
    for (const auto& key : keys) {
      SCOPED_TRACE(group + "." + key);
      ASSERT_TRUE(node.contains(key));
      EXPECT_TRUE(node[key].is_string());
      EXPECT_FALSE(node[key].get<std::string>().empty());
      ++count;
    }
  }
  // The sum over all groups of the table; it changes whenever a text is added to or taken from the
  // kiosk.
  EXPECT_EQ(count, 61u);

  // The copy beside the program is the same file.
  const auto beside = std::filesystem::path(KIOSK_CONFIG_SERVICE_EXE).parent_path() / "seed.json";
  // The program finds its seed in its own folder, so a copy left over from an earlier build would
  // go unnoticed without this comparison.
  EXPECT_EQ(read_bytes(beside), read_bytes(KIOSK_CONFIG_SEED_FILE));
}

// --- History, restore, export and import: the command line beside the serving service. ---

// One `--history` line: number, local date and time, what the save that replaced it changed.
struct HistoryLine {
  int number;
  // The changed keys as printed, joined by a comma and a blank.
  std::string changes;
};

// Takes the printed list apart into number and changes, in the order of the lines. The date and
// time are checked for their shape only, as their value depends on the moment of the run.
std::vector<HistoryLine> history_lines(const std::string& out) {
  std::vector<HistoryLine> lines;
  const std::regex line(R"((\d+)  \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  (.+))");
  std::istringstream text(out);
  for (std::string each; std::getline(text, each);) {
    std::smatch match;
    if (!std::regex_match(each, match, line)) {
      // Reported without stopping, so the remaining lines are still read and a message mixed into
      // the list makes the test fail.
      ADD_FAILURE() << "not a history line: " << each;
      continue;
    }
    lines.push_back({std::stoi(match[1]), match[2]});
  }
  return lines;
}

// Runs the program a second time, as a command on the data folder, while the fixture's service is
// serving from it. Both work on one database, so what a command stores must appear in the next
// answer of the service, and saves must appear in the printed history.
class RecordCommandTest : public ConfigServiceTest {
 protected:
  // An empty `data` means the fixture's folder. The folder goes in front of the other arguments,
  // and the program is waited for, so its status and both outputs are complete on return.
  testing::ExitResult command(std::vector<std::string> args, const std::filesystem::path& data = {}) const {
    std::vector<std::string> all{"--data", (data.empty() ? data_dir() : data).string()};
    all.insert(all.end(), args.begin(), args.end());
    return ServiceProcess::run_to_exit(all, dir_ / "command.log");
  }

  std::vector<HistoryLine> history() const {
    const auto result = command({"--history"});
    EXPECT_EQ(result.status, 0) << result.err;
    return history_lines(result.out);
  }

  // A save of the seed with `edit` applied; the record the service then holds.
  Json save(const std::function<void(Json&)>& edit) const {
    // Starts from the seed each time, so an edit made in one save is gone in the next unless it is
    // made again.
    Json body = save_body();
    edit(body);
    auto res = put(body);
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    return get_record();
  }
};

TEST(RecordChanges, NamesTheKeysAndTheKioskTextsThatDiffer) {
  // Kept unchanged; each case edits its own copy and compares the two.
  const Json base = {{"_id", "a"},
                     {"nomBorne", "Borne"},
                     {"delai", 60},
                     {"traduction", {{"accueil", {{"titre", "Bonjour"}}}, {"panierbar", {{"articles", "Articles"}}}}}};
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    std::vector<std::string> expected;
  } cases[] = {
      {"nothing", [](Json&) {}, {}},
      {"a value", [](Json& r) { r["delai"] = 90; }, {"delai"}},
      {"a kiosk text",
       [](Json& r) { r["traduction"]["panierbar"]["articles"] = "Produits"; },
       {"traduction.panierbar.articles"}},
      {"a text added and a group dropped",
       [](Json& r) {
         // A new text in a group that stays is named down to the text. A whole group that is
         // dropped is named once, without its texts.
         r["traduction"]["accueil"]["sous-titre"] = "x";
         r["traduction"].erase("panierbar");
       },
       {"traduction.accueil.sous-titre", "traduction.panierbar"}},
      {"kiosk texts no longer an object", [](Json& r) { r["traduction"] = "x"; }, {"traduction"}},
      {"a key dropped and one added",
       [](Json& r) {
         // A dropped key and an added one are both reported, the key of the older record first.
         r.erase("nomBorne");
         r["ipTpe"] = "10.0.0.2";
       },
       {"nomBorne", "ipTpe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json newer = base;
    c.edit(newer);
    EXPECT_EQ(changed_keys(base, newer), c.expected);
  }
}

TEST_F(RecordCommandTest, HistoryListsSavesAndRestoreBringsOneBackWhileServing) {
  // Before any password exists nothing saves over HTTP: these versions come from imports.
  const Json first = get_record();
  // Writes an edited seed to a file and imports it into the running service's folder. No token is
  // held yet, so save_body() leaves firstConnection as the seed has it.
  auto import = [this](const std::function<void(Json&)>& edit) {
    Json body = save_body();
    edit(body);
    std::ofstream(dir_ / "version.json") << body.dump();
    const auto result = command({"--import", (dir_ / "version.json").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    return get_record();
  };
  import([](Json& b) { b["nomBorne"] = "Borne un";
});
// Replaces "Borne un", which becomes version 2. This record itself becomes version 3 when the next
// import replaces it.
const Json second = import([](Json& b) { b["nomBorne"] = "Borne deux"; });
// Gives nomBorne the same value again: the body starts from the seed, and leaving it out would
// make the name a third difference.
const Json third = import([](Json& b) {
  b["nomBorne"] = "Borne deux";
  b["couleurPrincipale"] = "#102030";
  b["traduction"]["panierbar"]["articles"] = "Produits";
});

auto lines = history();
ASSERT_EQ(lines.size(), 3u);
EXPECT_EQ(lines[0].number, 3);
// A line tells what the save that replaced the version changed, not what the version itself had
// changed. Version 3 was replaced by the import with the colour and the basket text.
EXPECT_EQ(lines[0].changes, "couleurPrincipale, traduction.panierbar.articles");
EXPECT_EQ(lines[1].number, 2);
EXPECT_EQ(lines[1].changes, "nomBorne");
EXPECT_EQ(lines[2].number, 1);
EXPECT_EQ(lines[2].changes, "nomBorne");

// The running service serves the restored record on its next GET; the restore is a save.
auto restored = command({"--restore", "1"});
EXPECT_EQ(restored.status, 0) << restored.err;
EXPECT_NE(restored.out.find("version 1 restored"), std::string::npos) << restored.out;
// The record in place before the restore goes into the history like any replaced one, so going
// back is itself reversible.
EXPECT_NE(restored.out.find("kept as version 4"), std::string::npos) << restored.out;
EXPECT_EQ(get_record(), first);
lines = history();
ASSERT_EQ(lines.size(), 4u);
EXPECT_EQ(lines[0].number, 4);

// Undone by restoring what it replaced.
ASSERT_EQ(command({"--restore", "4"}).status, 0);
EXPECT_EQ(get_record(), third);

// Once a password exists, an older version comes back with firstConnection false, and the
// password and its back-off stay as they are.
login("Ratatouille");
// One wrong password, so that a failure is on record when the restore below takes place.
EXPECT_EQ(post_password("/configuration/password/validation", "faux")->status, 403);
restored = command({"--restore", "3"});  // what the third save replaced
EXPECT_EQ(restored.status, 0) << restored.err;
EXPECT_NE(restored.out.find("firstConnection set to false"), std::string::npos) << restored.out;
Json expected = second;
// Version 3 dates from before the password, with true in it. Brought back unchanged it would
// contradict the password that exists now.
expected["firstConnection"] = false;
EXPECT_EQ(get_record(), expected);
EXPECT_EQ(post_password("/configuration/password/validation", "Ratatouille")->status, 200);
// The session opened before the restore still saves.
EXPECT_EQ(put(save_body())->status, 200);
}  // namespace

TEST_F(RecordCommandTest, HistoryKeepsTheLastFiftyVersions) {
  login();
  // Every save has a delay of its own, from 61 to 115, so each differs from the one before.
  for (int i = 1; i <= 55; ++i) save([i](Json& b) { b["delai"] = 60 + i; });
  const auto lines = history();
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines.front().number, 55);
  // 55 saves make versions 1 to 55; with 50 kept, the oldest left is 6. The numbers are not given
  // out again from 1.
  EXPECT_EQ(lines.back().number, 6);
  const Json before = get_record();
  // The newest of the dropped versions, just past the edge of what is kept.
  const auto dropped = command({"--restore", "5"});
  EXPECT_EQ(dropped.status, 1);
  EXPECT_NE(dropped.err.find("version 5: no such version"), std::string::npos) << dropped.err;
  EXPECT_EQ(get_record(), before);
}

TEST_F(RecordCommandTest, ExportThenImportCarriesTheRecordToAnotherKiosk) {
  login("Gratin");
  // Accents and quotation marks go through the save, the file and the import, so a wrong encoding
  // at any step would show.
  const Json record = save([](Json& b) {
    b["nomRestaurant"] = "Crêperie « Les Îles »";
    b["traduction"]["accueil"]["titre"] = "Bienvenue à bord";
    b["imagesBandeau"] = {"b1.png", "b2.png"};
  });
  const auto file = dir_ / "borne.json";
  const auto exported = command({"--export", file.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Readable JSON: two-space indentation, UTF-8 as it is, keys in the record's order.
  const std::string text = read_bytes(file);
  EXPECT_EQ(text, record.dump(2) + "\n");
  EXPECT_NE(text.find("Crêperie « Les Îles »"), std::string::npos);
  // "-" stands for standard output, which must carry the record and nothing else, so that it can
  // be passed on to another program.
  EXPECT_EQ(command({"--export", "-"}).out, text);

  // Another kiosk, whose service never ran: its own seed first, then the record, under its own
  // identifier and with no password yet.
  Json other_file = Json::parse(text);
  // An export from another installation names that one's identifier. The import keeps the
  // receiving service's own and says so, as clients address the record by it.
  other_file["_id"] = "borne-de-l-autre-salle";
  std::ofstream(dir_ / "autre.json") << other_file.dump(2);
  const auto other = dir_ / "other-data";
  const auto imported = command({"--import", (dir_ / "autre.json").string()}, other);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("_id \"borne-de-l-autre-salle\" replaced by this service's \"" + id_ + "\""),
            std::string::npos)
      << imported.out;
  // The exported record has false, but the receiving folder has no password: left so, that kiosk
  // would claim a password which nobody ever set.
  EXPECT_NE(imported.out.find("firstConnection set to true"), std::string::npos) << imported.out;

  service_.reset();
  std::string failure;
  auto second = ServiceProcess::start({"--port", "0", "--data", other.string()}, dir_ / "other.log", &failure);
  ASSERT_TRUE(second) << failure;
  httplib::Client cli("127.0.0.1", second->port());
  auto res = cli.Get("/configuration");
  ASSERT_TRUE(res);
  // Both folders begin with the same seed and so the same identifier, which is why the record
  // differs in firstConnection alone.
  Json expected = record;
  expected["firstConnection"] = true;
  EXPECT_EQ(Json::parse(res->body), expected);
}

// Each refused command has to leave both the record and the number of versions as they were,
// whether it fails on its arguments, the file, the JSON or the values. Imports are held to the
// same rules and messages as saves over HTTP.
TEST_F(RecordCommandTest, BadImportsAndRestoresChangeNothing) {
  login();
  // The record to be found again after every case.
  const Json good = save([](Json& b) { b["nomBorne"] = "Avant"; });
  // Returns the path as well, so that a file can be written in the very place where its case names
  // it. The file is closed at the end of the statement.
  auto write = [this](const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  };
  Json missing = save_body();
  missing.erase("siret");
  missing.erase("nomRestaurant");
  Json bad_delay = save_body();
  bad_delay["delai"] = 30;
  Json unknown_key = save_body();
  unknown_key["couleurTertiaire"] = "#000000";
  std::string deep_text = save_body().dump();
  const std::string deep_key = "\"imagesCarrousel\":";
  const auto at = deep_text.find(deep_key) + deep_key.size();
  // Replaces the list as text with one of 100 levels, which is past the 64 allowed though far
  // smaller than the other deep files.
  deep_text.replace(at, deep_text.find(']', at) + 1 - at, std::string(100, '[') + std::string(100, ']'));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> texts;  // each on standard error
  } cases[] = {
      {"no such file", {"--import", (dir_ / "absent.json").string()}, 1, {"cannot read", "absent.json"}},
      {"empty file", {"--import", write("vide.json", "")}, 1, {"Le corps de la requête n'est pas du JSON valide"}},
      {"not JSON",
       {"--import", write("texte.json", "nomBorne = Borne")},
       1,
       {"Le corps de la requête n'est pas du JSON valide"}},
      {"a JSON list",
       {"--import", write("liste.json", "[1, 2]")},
       1,
       {"Le corps de la requête doit être un objet JSON"}},
      {"two keys missing",
       {"--import", write("manque.json", missing.dump())},
       1,
       {"nomRestaurant est obligatoire", "siret est obligatoire"}},
      {"delay too short",
       {"--import", write("delai.json", bad_delay.dump())},
       1,
       {"delai doit être un nombre entier de secondes, de 60 à 3600"}},
      {"unknown key",
       {"--import", write("cle.json", unknown_key.dump())},
       1,
       {"couleurTertiaire n'est pas une clé de la configuration"}},
      {"nested too deep",
       {"--import", write("profond.json", deep_text)},
       1,
       {"imagesCarrousel est imbriqué sur trop de niveaux (64 au plus)"}},
      {"nested too deep under an empty key",
       {"--import", write("vide-profond.json", "{\"\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}")},
       1,
       {"Le corps de la requête est imbriqué sur trop de niveaux (64 au plus)"}},
      {"a list nested too deep",
       {"--import", write("liste-profonde.json", std::string(100'000, '[') + std::string(100'000, ']'))},
       1,
       {"Le corps de la requête est imbriqué sur trop de niveaux (64 au plus)"}},
      {"over the size cap",
       {"--import", write("gros.json", std::string(kMaxBodyBytes + 1, ' '))},
       1,
       {"Requête trop volumineuse (1 Mio au plus)"}},
      {"unknown version", {"--restore", "99"}, 1, {"version 99: no such version in the history"}},
      {"version not a number", {"--restore", "un"}, 2, {"--restore needs a version number"}},
      {"two commands", {"--history", "--export", "-"}, 2, {"one of --history, --restore, --export, --import"}},
  };
  // Taken once before the cases and compared after them, so a refused import that still left a
  // version behind is found.
  const auto versions = history().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = command(c.args);
    EXPECT_EQ(result.status, c.status);
    for (const auto& text : c.texts) EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
    EXPECT_EQ(get_record(), good);
  }
  EXPECT_EQ(history().size(), versions);
  // An endless standard input is read no further than a save's body may go.
  const auto endless =
      ServiceProcess::run_to_exit({"--data", data_dir().string(), "--import", "-"}, dir_ / "endless.log", "/dev/zero");
  EXPECT_EQ(endless.status, 1);
  EXPECT_NE(endless.err.find("Requête trop volumineuse (1 Mio au plus)"), std::string::npos) << endless.err;
  EXPECT_EQ(get_record(), good);
  // Into a folder where no service ran, a refused file stores not even the seed.
  const auto fresh = dir_ / "fresh-data";
  // The file is judged before the folder's database is made. A first import that fails leaves the
  // folder as one where nothing ever ran.
  EXPECT_EQ(command({"--import", write("delai.json", bad_delay.dump())}, fresh).status, 1);
  EXPECT_FALSE(std::filesystem::exists(fresh / "config-service.sqlite3"));

  // A restore or import already running holds the folder's command lock: a second one is refused.
  const int held = open((data_dir() / "config-service.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // The lock belongs to this opening of the file, so the command, which opens the file for itself,
  // finds it taken.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const auto second = command({"--restore", "1"});
  // Closing the only descriptor gives the lock up again, so the commands that follow can run.
  close(held);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("another --restore, --import, --reset-password or --setup-code is running"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(get_record(), good);
  EXPECT_EQ(history().size(), versions);
}

// A service and a command write to one database at the same time. Whatever the order, the record
// left must be one of those sent, in full, and none may be lost from the history.
TEST_F(RecordCommandTest, ASaveAndAnImportAtOnceLeaveOneWholeRecord) {
  login();
  std::set<std::string> whole;  // every record that may be stored, as the service stores it
  whole.insert(get_record().dump());
  Json imported = save_body();
  imported["nomBorne"] = "Importée";
  std::ofstream(dir_ / "importe.json") << imported.dump();
  const Json body = save_body();
  // Rebuilt in the stored form, with the identifier in front and the keys in the order of the
  // body, since the comparison below is made on the text.
  imported = Json{{"_id", id_}};
  for (const auto& [key, value] : body.items()) imported[key] = value;
  imported["nomBorne"] = "Importée";
  whole.insert(imported.dump());
  std::vector<Json> sent;
  for (int i = 0; i < 40; ++i) {
    Json body = save_body();
    body["nomBorne"] = "Sauvegarde " + std::to_string(i);
    // 20'000 bytes of one letter, so a record mixed from two saves would match none of the texts
    // in the set.
    body["traduction"]["accueil"]["titre"] = std::string(20'000, static_cast<char>('a' + i % 26));
    Json stored{{"_id", id_}};
    for (const auto& [key, value] : body.items()) stored[key] = value;
    whole.insert(stored.dump());
    sent.push_back(body);
  }
  // The answers are not looked at here. The number of versions counted at the end shows whether
  // each save went through.
  std::thread writer([&] {
    auto cli = client();
    for (const auto& body : sent)
      cli.Put(("/configuration/" + id_).c_str(), session(), body.dump(), "application/json");
  });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(command({"--import", (dir_ / "importe.json").string()}).status, 0);
  writer.join();
  EXPECT_EQ(whole.count(get_record().dump()), 1u);
  const auto versions = stored_history();
  // 40 saves and 4 imports each replace one record. 44 is below the 50 that are kept, so none has
  // been dropped and a missing one would be noticed.
  EXPECT_EQ(versions.size(), 44u);
  for (const auto& version : versions) EXPECT_EQ(whole.count(version.dump()), 1u) << version.dump().substr(0, 300);
}

TEST_F(RecordCommandTest, ResetPasswordForgetsOnlyThePasswordWhileServing) {
  login("Oublié");
  const Json record = save([](Json& b) { b["nomBorne"] = "Borne gardée"; });
  const std::string ended = token_;
  // The reset changes the stored record but adds no version, unlike a save, so this number must
  // stay.
  const auto versions = history().size();
  const auto reset = command({"--reset-password"});
  ASSERT_EQ(reset.status, 0) << reset.err;
  EXPECT_NE(reset.out.find("password is forgotten"), std::string::npos) << reset.out;
  // The configuration stays, back at the first connection; nothing of the old password holds.
  Json expected = record;
  expected["firstConnection"] = true;
  EXPECT_EQ(get_record(), expected);
  EXPECT_EQ(history().size(), versions);
  EXPECT_EQ(post_password("/configuration/password/validation", "Oublié")->status, 409);
  Json body = save_body();
  // Set by hand, because the old token is still held here and save_body() would send false. The
  // 401 then shows that the old session ended with its password.
  body["firstConnection"] = true;
  EXPECT_EQ(put(body)->status, 401);
  // The first connection again: a new password, a new session, and saves as before.
  token_.clear();
  login("Nouveau");
  EXPECT_NE(token_, ended);
  EXPECT_EQ(get_record()["firstConnection"], false);
  EXPECT_EQ(put(save_body())->status, 200);
  // The command line now has two --data options, the fixture's folder first. Status 1 comes from
  // the second one, where nothing is stored; the first would have been reset once more.
  EXPECT_EQ(command({"--reset-password", "--data", (dir_ / "nowhere").string()}).status, 1);
}

// Terminals act on control characters, so text from a record or a file name must be printed in an
// escaped form. Both the accepted import with its history and the refused import are looked at, on
// standard output and standard error.
TEST_F(RecordCommandTest, NothingPrintedCarriesAControlCharacterFromARecord) {
  // A text group named to clear the screen, retitle the window and forge a history line, and
  // an import whose unknown key does the same in the error.
  const std::string hostile =
      "nuit\n1  2020-01-01 00:00:00  faux\x1b[2J\x1b]0;pwned\x07\xc2\x9b"
      "1m";
  Json body = save_body();
  body["traduction"][hostile] = Json{{"titre", "Bonsoir"}};
  std::ofstream(dir_ / "hostile.json") << body.dump();
  auto imported = command({"--import", (dir_ / "hostile.json").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  Json bad = save_body();
  bad["\x1b[2Jcle"] = "x";
  // The file's name carries the sequence too, because an error message may name the file as well
  // as the key.
  std::ofstream(dir_ / "bad\x1b[2J.json") << bad.dump();
  const auto refused = command({"--import", (dir_ / "bad\x1b[2J.json").string()});
  EXPECT_EQ(refused.status, 1);
  const auto listed = command({"--history"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  for (const std::string* printed : std::vector<const std::string*>{&imported.out, &imported.err, &refused.out,
                                                                    &refused.err, &listed.out, &listed.err}) {
    SCOPED_TRACE(*printed);
    // The line end is the one control character allowed. The cast matters where char is signed:
    // bytes of accented letters would be negative and fail the comparison.
    for (char c : *printed) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    // DEL lies above 0x20, so the loop before does not catch it.
    EXPECT_EQ(printed->find("\x7f"), std::string::npos);
    // These two bytes are U+009B, which some terminals take as the start of a command like ESC and
    // a bracket. Each byte alone passes the loop, so the pair is searched for.
    EXPECT_EQ(printed->find("\xc2\x9b"), std::string::npos);
  }
  // The line end inside the name appears as a backslash and an n, so the forged entry stays within
  // the line it belongs to.
  EXPECT_NE(listed.out.find("nuit\\n1  2020-01-01 00:00:00  faux\\x1b[2J\\x1b]0;pwned\\x07\\u009b1m"),
            std::string::npos)
      << listed.out;
  // history() also reports any line without the usual shape, so one entry here means one printed
  // line.
  EXPECT_EQ(history().size(), 1u) << listed.out;
  EXPECT_NE(refused.err.find("\\x1b[2Jcle n'est pas une clé"), std::string::npos) << refused.err;
}

// Drops the line ends at the close of the text, then takes what follows the last one left:
// "a\nb\n" gives "b", and a text of one line is returned whole. The commands print the setup code
// on their last line.
std::string last_line(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

TEST_F(RecordCommandTest, FirstPasswordNeedsTheSetupCodeWhileOneWaits) {
  const std::string create = "/configuration/password";
  // A null code leaves the member out of the body, which is not the same as sending an empty one:
  // the first answers 428, the second 403.
  auto create_with = [&](const Json& code) {
    Json body{{"id", id_}, {"password", "Pissaladière"}};
    if (!code.is_null()) body["setupCode"] = code;
    auto res = client().Post(create.c_str(), body.dump(), "application/json");
    return res ? res->status : 0;
  };
  const auto asked = command({"--setup-code"});
  ASSERT_EQ(asked.status, 0) << asked.err;
  const std::string code = last_line(asked.out);
  // Three groups of four, without 0, 1, I, L and O, which are easily mistaken for one another when
  // read from a screen.
  ASSERT_TRUE(std::regex_match(code, std::regex("[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}"))) << code;
  EXPECT_EQ(last_line(command({"--setup-code"}).out), code) << "the waiting code, not a new one";
  struct stat info {};
  ASSERT_EQ(stat((data_dir() / "setup-code").c_str(), &info), 0);
  // Readable and writable by its owner alone, since whoever reads the code can set the first
  // password.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::string typed = code;  // as a person may type it: lower case, no dashes
  typed.erase(std::remove(typed.begin(), typed.end(), '-'), typed.end());
  std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::tolower(c); });
  // The refused steps come before the accepted one and must not use the code up. Once the password
  // exists, the right code is answered 409 like any other creation.
  const struct {
    const char* name;
    Json code;
    int status;
  } steps[] = {
      {"no code", nullptr, 428},
      {"a wrong code", "2222-3333-4444", 403},
      {"the code cut short", code.substr(0, 9), 403},
      {"an empty code", "", 403},
      {"a code as a number", 42, 406},
      {"the code as typed", typed, 201},
      {"again, once created", code, 409},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(create_with(step.code), step.status);
  }
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "setup-code")) << "a used code stays";
  EXPECT_NE(command({"--setup-code"}).out.find("an administration password exists"), std::string::npos);

  // A reset forgets the password and prints a new code, which the next creation needs.
  const auto reset = command({"--reset-password"});
  ASSERT_EQ(reset.status, 0) << reset.err;
  const std::string second = last_line(reset.out);
  // The code that has been used does not come back after a reset.
  EXPECT_NE(second, code);
  EXPECT_EQ(create_with(nullptr), 428);
  EXPECT_EQ(create_with(code), 403);
  EXPECT_EQ(create_with(second), 201);
}

TEST_F(RecordCommandTest, SetupCodeIsMadeBeforeTheServiceEverRan) {
  // This folder does not exist yet, so the command has to make it, with its database, before the
  // code can be kept there.
  const auto fresh = dir_ / "fresh";
  const auto asked = command({"--setup-code"}, fresh);
  ASSERT_EQ(asked.status, 0) << asked.err;
  EXPECT_TRUE(std::filesystem::exists(fresh / "setup-code"));
  EXPECT_TRUE(std::filesystem::exists(fresh / "config-service.sqlite3"));
}

// Runs `act` in a child process acting as `user`; true when it returned true.
bool as_user(const passwd& user, const std::function<bool()>& act) {
  // The change of user is made in a child because a process that has given up root cannot take it
  // back.
  const pid_t child = fork();
  // The group is changed first, since after setuid the process would no longer be allowed to.
  // _exit ends the child without the clean-up and reports of the test program it was copied from.
  // A failed change of user counts as false, so `act` does not run as root by mistake.
  if (child == 0) _exit(setgid(user.pw_gid) == 0 && setuid(user.pw_uid) == 0 && act() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal counts as false too. Test assertions made inside `act` would be lost
  // with the child, which is why it answers with a bool.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(RecordCommandTest, ExportAsRootNeverWritesThroughAnotherUsersLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The service's folder is its user's (here nobody's), as the package makes it.
  login();
  ASSERT_EQ(service_->stop(), 0);
  service_.reset();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir()))
    ASSERT_EQ(chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chown(data_dir().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const auto database = data_dir() / "config-service.sqlite3";
  // The bytes of the whole file, compared again after the exports: a single write through a link
  // would change them.
  const std::string stored = read_bytes(database);
  const Json expected = seed_;

  // A folder every user may write in, where another user placed links to the database under
  // the names an export writes; and a folder only root may write in.
  const auto shared = dir_ / "shared";
  const auto root_only = dir_ / "root-only";
  std::filesystem::create_directories(shared);
  std::filesystem::create_directories(root_only);
  // The other user must be able to pass through the test's folder to reach the shared one inside
  // it.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(root_only.c_str(), 0700), 0);
  // Made as that user, so that the links belong to it and not to root.
  ASSERT_TRUE(as_user(*nobody, [&] {
    return symlink(database.c_str(), (shared / "borne.json.partial").c_str()) == 0 &&
           symlink(database.c_str(), (shared / "borne.json").c_str()) == 0;
  }));

  for (const auto& folder : {shared, root_only}) {
    SCOPED_TRACE(folder.string());
    const auto file = folder / "borne.json";
    const auto result = command({"--export", file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat info {};
    // lstat looks at the name itself. With stat, a link still in place would be followed and look
    // like a regular file.
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, 0u) << "written as the caller";
    Json exported = Json::parse(read_bytes(file), nullptr, false);
    EXPECT_EQ(exported["nomBorne"], expected["nomBorne"]);
    // Compared inside EXPECT_TRUE, so a failure prints the message and not two whole databases.
    EXPECT_TRUE(read_bytes(database) == stored) << "the database was written";
    // No temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_TRUE(entry.path().filename() == "borne.json" || entry.path().filename() == "borne.json.partial")
          << entry.path();
  }
  // The link under the temporary name is still there: the export neither wrote through it nor took
  // it away.
  EXPECT_TRUE(std::filesystem::is_symlink(shared / "borne.json.partial"));
  // A folder that does not exist, or is not one: a message and status 1, never an abort.
  for (const auto& target : {dir_ / "absent" / "borne.json", database / "borne.json"}) {
    SCOPED_TRACE(target.string());
    const auto result = command({"--export", target.string()});
    EXPECT_EQ(result.status, 1) << result.err;
    // The second target uses the database file as if it were a folder, so these two failures have
    // different causes but one message.
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(read_bytes(database) == stored) << "the database was written";
}

TEST_F(RecordCommandTest, AnotherLocalUserCannotClaimTheFirstConnection) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The package's state: the folder the service's user's, a code made as root for the installer.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir()))
    ASSERT_EQ(chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chown(data_dir().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // Open to pass through, so that what keeps the stranger from the code is the data folder or the
  // file itself.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const auto asked = command({"--setup-code"});
  ASSERT_EQ(asked.status, 0) << asked.err;
  // A local user of no account of the kiosk's: cannot read the code, and without it the
  // password cannot be created.
  passwd stranger{};
  stranger.pw_uid = 4242;
  stranger.pw_gid = 4242;
  // The number must belong to no account, or this would test that account's rights and not a
  // stranger's.
  ASSERT_EQ(getpwuid(stranger.pw_uid), nullptr);
  // Taken before the fork, so the child works on plain copies and needs nothing from the fixture
  // but the path.
  const int service_port = port();
  const std::string id = id_;
  EXPECT_TRUE(as_user(stranger, [&] {
    // The reason is looked at as well: a missing file would fail to open too, but with another
    // error than EACCES.
    const bool unreadable = open((data_dir() / "setup-code").c_str(), O_RDONLY) < 0 && errno == EACCES;
    httplib::Client cli("127.0.0.1", service_port);
    auto without =
        cli.Post("/configuration/password", Json{{"id", id}, {"password", "à moi"}}.dump(), "application/json");
    auto guessed =
        cli.Post("/configuration/password",
                 Json{{"id", id}, {"password", "à moi"}, {"setupCode", "2345-6789-ABCD"}}.dump(), "application/json");
    return unreadable && without && without->status == 428 && guessed && guessed->status == 403;
  }));
  EXPECT_EQ(get_record()["firstConnection"], true);
  // The right code still works after the stranger's two attempts, so they have not used it up.
  Json body{{"id", id_}, {"password", "la borne"}, {"setupCode", last_line(asked.out)}};
  auto res = client().Post("/configuration/password", body.dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 201);
}

TEST_F(RecordCommandTest, AsRootOnTheServiceUsersFolderActsAsThatUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The service's folder, owned by its user; the service stopped, as an installer may find it.
  login();
  save([](Json& b) { b["nomBorne"] = "Borne de nobody"; });
  ASSERT_EQ(service_->stop(), 0);
  service_.reset();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir()))
    ASSERT_EQ(chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chown(data_dir().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  Json imported = save_body();
  imported["nomBorne"] = "Importée par root";
  const auto file = dir_ / "root-only.json";
  // Written after the data folder was given away and outside it, so this file stays root's.
  std::ofstream(file) << imported.dump();
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);  // readable by root only: read before the switch

  // --reset-password comes last, so the commands before it run with a password in place, as on a
  // kiosk in use.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--history"}, {"--export", "-"}, {"--restore", "1"}, {"--import", file.string()}, {"--reset-password"}}) {
    SCOPED_TRACE(args.front());
    const auto result = command(args);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  // Nothing in the folder is root's: the service's user can still open, lock and write all of it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir())) {
    SCOPED_TRACE(entry.path().string());
    struct stat info {};
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    // A single file of root's, a log of the database or the lock for instance, would keep the
    // service's user from working in its own folder.
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
  }
  // The service will run as the folder's owner, who may have no access to the place of the seed in
  // the source tree, so it gets a copy in the test's folder.
  const auto seed_copy = dir_ / "seed.json";
  std::filesystem::copy_file(KIOSK_CONFIG_SEED_FILE, seed_copy);
  start({"--seed", seed_copy.string()});
  // The last record imported has outlived the password reset, and the service reads it from files
  // that several commands run as root have touched.
  EXPECT_EQ(get_record()["nomBorne"], "Importée par root");
  struct stat served {};
  // The owner of a process's folder in /proc is the user it runs as, so this shows that the
  // service started by root has switched.
  ASSERT_EQ(stat(("/proc/" + std::to_string(service_->pid())).c_str(), &served), 0);
  EXPECT_EQ(served.st_uid, nobody->pw_uid) << "served as root";
}

}  // namespace kiosk::config_service
}  // namespace kiosk::config_service
