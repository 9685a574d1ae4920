// The command-line actions on the record beside the serving service: history, restore, export
// and import, their refusals, a reset of the password, and what they print of a record.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_service_test_support.h"
#include "request_bodies.h"

namespace kiosk::config_service {
namespace {

using testing::as_user;
using testing::Json;
using testing::read_bytes;
using testing::RecordCommandTest;
using testing::ServiceProcess;

TEST_F(RecordCommandTest, HistoryListsSavesAndRestoreBringsOneBackWhileServing) {
  // Before any password exists nothing saves over HTTP: these versions come from imports.
  const Json first = get_record();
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
const Json second = import([](Json& b) { b["nomBorne"] = "Borne deux"; });
const Json third = import([](Json& b) {
  b["nomBorne"] = "Borne deux";
  b["couleurPrincipale"] = "#102030";
  b["traduction"]["panierbar"]["articles"] = "Produits";
});

auto lines = history();
ASSERT_EQ(lines.size(), 3u);
EXPECT_EQ(lines[0].number, 3);
EXPECT_EQ(lines[0].changes, "couleurPrincipale, traduction.panierbar.articles");
EXPECT_EQ(lines[1].number, 2);
EXPECT_EQ(lines[1].changes, "nomBorne");
EXPECT_EQ(lines[2].number, 1);
EXPECT_EQ(lines[2].changes, "nomBorne");

// The running service serves the restored record on its next GET; the restore is a save.
auto restored = command({"--restore", "1"});
EXPECT_EQ(restored.status, 0) << restored.err;
EXPECT_NE(restored.out.find("version 1 restored"), std::string::npos) << restored.out;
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
EXPECT_EQ(post_password("/configuration/password/validation", "faux")->status, 403);
restored = command({"--restore", "3"});  // what the third save replaced
EXPECT_EQ(restored.status, 0) << restored.err;
EXPECT_NE(restored.out.find("firstConnection set to false"), std::string::npos) << restored.out;
Json expected = second;
expected["firstConnection"] = false;
EXPECT_EQ(get_record(), expected);
EXPECT_EQ(post_password("/configuration/password/validation", "Ratatouille")->status, 200);
EXPECT_EQ(put(save_body())->status, 200);
}  // namespace

TEST_F(RecordCommandTest, HistoryKeepsTheLastFiftyVersions) {
  login();
  for (int i = 1; i <= 55; ++i) save([i](Json& b) { b["delai"] = 60 + i; });
  const auto lines = history();
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines.front().number, 55);
  EXPECT_EQ(lines.back().number, 6);
  const Json before = get_record();
  const auto dropped = command({"--restore", "5"});
  EXPECT_EQ(dropped.status, 1);
  EXPECT_NE(dropped.err.find("version 5: no such version"), std::string::npos) << dropped.err;
  EXPECT_EQ(get_record(), before);
}

TEST_F(RecordCommandTest, ExportThenImportCarriesTheRecordToAnotherKiosk) {
  login("Gratin");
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
  EXPECT_EQ(command({"--export", "-"}).out, text);

  // Another kiosk, whose service never ran: its own seed first, then the record, under its own
  // identifier and with no password yet.
  Json other_file = Json::parse(text);
  other_file["_id"] = "borne-de-l-autre-salle";
  std::ofstream(dir_ / "autre.json") << other_file.dump(2);
  const auto other = dir_ / "other-data";
  const auto imported = command({"--import", (dir_ / "autre.json").string()}, other);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("_id \"borne-de-l-autre-salle\" replaced by this service's \"" + id_ + "\""),
            std::string::npos)
      << imported.out;
  EXPECT_NE(imported.out.find("firstConnection set to true"), std::string::npos) << imported.out;

  service_.reset();
  std::string failure;
  auto second = ServiceProcess::start({"--port", "0", "--data", other.string()}, dir_ / "other.log", &failure);
  ASSERT_TRUE(second) << failure;
  httplib::Client cli("127.0.0.1", second->port());
  auto res = cli.Get("/configuration");
  ASSERT_TRUE(res);
  Json expected = record;
  expected["firstConnection"] = true;
  EXPECT_EQ(Json::parse(res->body), expected);
}

TEST_F(RecordCommandTest, BadImportsAndRestoresChangeNothing) {
  login();
  const Json good = save([](Json& b) { b["nomBorne"] = "Avant"; });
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
  EXPECT_EQ(command({"--import", write("delai.json", bad_delay.dump())}, fresh).status, 1);
  EXPECT_FALSE(std::filesystem::exists(fresh / "config-service.sqlite3"));

  // A restore or import already running holds the folder's command lock: a second one is refused.
  const int held = open((data_dir() / "config-service.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const auto second = command({"--restore", "1"});
  close(held);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("another --restore, --import, --reset-password or --setup-code is running"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(get_record(), good);
  EXPECT_EQ(history().size(), versions);
}

TEST_F(RecordCommandTest, ASaveAndAnImportAtOnceLeaveOneWholeRecord) {
  login();
  std::set<std::string> whole;  // every record that may be stored, as the service stores it
  whole.insert(get_record().dump());
  Json imported = save_body();
  imported["nomBorne"] = "Importée";
  std::ofstream(dir_ / "importe.json") << imported.dump();
  const Json body = save_body();
  imported = Json{{"_id", id_}};
  for (const auto& [key, value] : body.items()) imported[key] = value;
  imported["nomBorne"] = "Importée";
  whole.insert(imported.dump());
  std::vector<Json> sent;
  for (int i = 0; i < 40; ++i) {
    Json body = save_body();
    body["nomBorne"] = "Sauvegarde " + std::to_string(i);
    body["traduction"]["accueil"]["titre"] = std::string(20'000, static_cast<char>('a' + i % 26));
    Json stored{{"_id", id_}};
    for (const auto& [key, value] : body.items()) stored[key] = value;
    whole.insert(stored.dump());
    sent.push_back(body);
  }
  std::thread writer([&] {
    auto cli = client();
    for (const auto& body : sent)
      cli.Put(("/configuration/" + id_).c_str(), session(), body.dump(), "application/json");
  });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(command({"--import", (dir_ / "importe.json").string()}).status, 0);
  writer.join();
  EXPECT_EQ(whole.count(get_record().dump()), 1u);
  const auto versions = stored_history();
  EXPECT_EQ(versions.size(), 44u);
  for (const auto& version : versions) EXPECT_EQ(whole.count(version.dump()), 1u) << version.dump().substr(0, 300);
}

TEST_F(RecordCommandTest, ResetPasswordForgetsOnlyThePasswordWhileServing) {
  login("Oublié");
  const Json record = save([](Json& b) { b["nomBorne"] = "Borne gardée"; });
  const std::string ended = token_;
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
  body["firstConnection"] = true;
  EXPECT_EQ(put(body)->status, 401);
  // The first connection again: a new password, a new session, and saves as before.
  token_.clear();
  login("Nouveau");
  EXPECT_NE(token_, ended);
  EXPECT_EQ(get_record()["firstConnection"], false);
  EXPECT_EQ(put(save_body())->status, 200);
  EXPECT_EQ(command({"--reset-password", "--data", (dir_ / "nowhere").string()}).status, 1);
}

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
  std::ofstream(dir_ / "bad\x1b[2J.json") << bad.dump();
  const auto refused = command({"--import", (dir_ / "bad\x1b[2J.json").string()});
  EXPECT_EQ(refused.status, 1);
  const auto listed = command({"--history"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  for (const std::string* printed : std::vector<const std::string*>{&imported.out, &imported.err, &refused.out,
                                                                    &refused.err, &listed.out, &listed.err}) {
    SCOPED_TRACE(*printed);
    for (char c : *printed) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_EQ(printed->find("\x7f"), std::string::npos);
    EXPECT_EQ(printed->find("\xc2\x9b"), std::string::npos);
  }
  EXPECT_NE(listed.out.find("nuit\\n1  2020-01-01 00:00:00  faux\\x1b[2J\\x1b]0;pwned\\x07\\u009b1m"),
            std::string::npos)
      << listed.out;
  EXPECT_EQ(history().size(), 1u) << listed.out;
  EXPECT_NE(refused.err.find("\\x1b[2Jcle n'est pas une clé"), std::string::npos) << refused.err;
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
  const std::string stored = read_bytes(database);
  const Json expected = seed_;

  // A folder every user may write in, where another user placed links to the database under
  // the names an export writes; and a folder only root may write in.
  const auto shared = dir_ / "shared";
  const auto root_only = dir_ / "root-only";
  std::filesystem::create_directories(shared);
  std::filesystem::create_directories(root_only);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(root_only.c_str(), 0700), 0);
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
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, 0u) << "written as the caller";
    Json exported = Json::parse(read_bytes(file), nullptr, false);
    EXPECT_EQ(exported["nomBorne"], expected["nomBorne"]);
    EXPECT_TRUE(read_bytes(database) == stored) << "the database was written";
    // No temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_TRUE(entry.path().filename() == "borne.json" || entry.path().filename() == "borne.json.partial")
          << entry.path();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(shared / "borne.json.partial"));
  // A folder that does not exist, or is not one: a message and status 1, never an abort.
  for (const auto& target : {dir_ / "absent" / "borne.json", database / "borne.json"}) {
    SCOPED_TRACE(target.string());
    const auto result = command({"--export", target.string()});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(read_bytes(database) == stored) << "the database was written";
}

}  // namespace kiosk::config_service
}  // namespace kiosk::config_service
