// What a save changed: the keys and the kiosk texts that differ between two records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "config_service_test_support.h"
#include "record_changes.h"

namespace kiosk::config_service {
namespace {

using testing::Json;

// Expected lists are compared in order, so the cases also fix the order of the result: keys of the
// older record first, then added ones.
TEST(RecordChanges, NamesTheKeysAndTheKioskTextsThatDiffer) {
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
         // Adding a text names its full path, while dropping a whole group names the group alone,
         // not the texts it held.
         r["traduction"]["accueil"]["sous-titre"] = "x";
         r["traduction"].erase("panierbar");
       },
       {"traduction.accueil.sous-titre", "traduction.panierbar"}},
      {"kiosk texts no longer an object", [](Json& r) { r["traduction"] = "x"; }, {"traduction"}},
      {"a key dropped and one added",
       [](Json& r) {
         // The dropped key comes from the older record and is listed first; ipTpe exists only in
         // the newer one and follows.
         r.erase("nomBorne");
         r["ipTpe"] = "10.0.0.2";
       },
       {"nomBorne", "ipTpe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so one edit never shows up in the next comparison.
    Json newer = base;
    c.edit(newer);
    EXPECT_EQ(changed_keys(base, newer), c.expected);
  }
}

}  // namespace
}  // namespace kiosk::config_service
