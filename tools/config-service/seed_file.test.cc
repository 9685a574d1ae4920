// The seed: --reseed, a seed lacking keys refused naming each, and the seed's own keys and
// kiosk texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "config_service_test_support.h"
#include "record_rules.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceTest;
using testing::Json;
using testing::read_bytes;
using testing::seed_record;
using testing::ServiceProcess;

// Saves a changed record under a password, then restarts twice. The plain restart must keep the
// change; the one with --reseed must bring back the seed and drop both the password and its
// sessions.
TEST_F(ConfigServiceTest, ReseedForgetsRecordAndPassword) {
  login("Cassoulet");
  Json body = save_body();
  body["nomBorne"] = "Borne du fond";
  ASSERT_EQ(put(body)->status, 200);

  start();  // a plain restart keeps everything
  EXPECT_EQ(get_record()["nomBorne"], "Borne du fond");

  start({"--reseed"});
  EXPECT_EQ(get_record(), seed_);
  // The sessions of the forgotten password end with it.
  body["firstConnection"] = true;
  // The body now says firstConnection true, which fits a record without a password, so the 401 can
  // be put down to the session and not to the body.
  EXPECT_EQ(put(body)->status, 401);
  // A 409 rather than a password verdict: the old password is gone. The 201 below confirms it,
  // since a new one can be created.
  EXPECT_EQ(post_password("/configuration/password/validation", "Cassoulet")->status, 409);
  EXPECT_EQ(post_password("/configuration/password", "Choucroute")->status, 201);
}

// A seed lacking keys is refused with every missing key named, each after the file, as an import
// reports them; the service does not start.
TEST(ConfigServiceCommandLine, SeedLackingKeysNamesEveryOne) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("config-service-seed-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Json seed = seed_record();
  seed.erase("siret");
  seed.erase("ipTpe");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the service reads it.
  std::ofstream(dir / "seed.json") << seed.dump();
  const auto result = ServiceProcess::run_to_exit(
      {"--port", "0", "--data", (dir / "d").string(), "--seed", (dir / "seed.json").string()}, dir / "log");
  // Exactly 1 also rules out a service that started serving: run_to_exit would kill it at the time
  // limit and report -1.
  EXPECT_EQ(result.status, 1);
  for (const char* key : {"siret", "ipTpe"}) {
    SCOPED_TRACE(key);
    // The searched text runs from the program's name to the newline, so each key needs a complete
    // line of its own; the order of the lines does not matter.
    const std::string line =
        "kiosk-config-service: " + (dir / "seed.json").string() + ": " + key + " est obligatoire\n";
    EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
  }
  std::filesystem::remove_all(dir);
}

// Checks the seed against the service's own rules, then against a fixed list of kiosk texts.
// Adding or removing a text in the seed means changing `texts` and the totals below with it.
TEST(ConfigServiceSeed, HoldsEveryKeyAndKioskText) {
  const Json seed = seed_record();
  ASSERT_TRUE(seed["_id"].is_string());
  EXPECT_TRUE(check_record(seed, seed["_id"]).ok());
  // The extra one is `_id`, which record_keys() leaves out.
  EXPECT_EQ(seed.size(), record_keys().size() + 1);

  // A dot marks a nested group: "notification.article" becomes the JSON pointer
  // "/notification/article".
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
  // Twelve groups without a dot plus notification, whose three subgroups are counted on the next
  // line. The sizes catch a group that is in the seed but not in the table.
  EXPECT_EQ(traduction.size(), 13u);
  EXPECT_EQ(traduction["notification"].size(), 3u);
  std::size_t count = 0;
  for (const auto& [group, keys] : texts) {
    const Json& node = traduction.at(Json::json_pointer("/" + std::regex_replace(group, std::regex("\\."), "/")));
    EXPECT_EQ(node.size(), keys.size()) << group;
    for (const auto& key : keys) {
      SCOPED_TRACE(group + "." + key);
      // Must stop the test here, because operator[] on a const object does not check for a missing
      // key.
      ASSERT_TRUE(node.contains(key));
      EXPECT_TRUE(node[key].is_string());
      EXPECT_FALSE(node[key].get<std::string>().empty());
      ++count;
    }
  }
  // Guards the table itself: a text dropped from both the seed and `texts` would pass the loop but
  // not this total.
  EXPECT_EQ(count, 61u);

  // The copy beside the program is the same file.
  const auto beside = std::filesystem::path(KIOSK_CONFIG_SERVICE_EXE).parent_path() / "seed.json";
  // Compared byte for byte, so even a difference in spacing or key order fails.
  EXPECT_EQ(read_bytes(beside), read_bytes(KIOSK_CONFIG_SEED_FILE));
}

}  // namespace
}  // namespace kiosk::config_service
