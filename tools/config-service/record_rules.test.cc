// What a save must hold, as the service answers a save over HTTP: every rule of the record, its
// status and its text, and the stored record left as the last accepted one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "config_service_test_support.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceTest;
using testing::Json;

// Runs every case in order against one service and one stored record. Each takes a body from
// save_body(), edits it, sends it and checks status and content type, then the answer where the
// case gives one. After each case the stored record is read back and compared with `expected`,
// which changes only on a case meant to be accepted, so a refused save that wrote anything shows
// up at once.
TEST_F(ConfigServiceTest, SaveAnswersFollowTheProtocol) {
  using Edit = std::function<void(Json&)>;
  struct Case {
    const char* name;
    // Changes the body in place and may replace it outright, as the case with everything missing
    // does.
    Edit edit;
    int status;
    Json body;  // expected answer body; null: only the status is checked
  } cases[] = {
      {"whole record", [](Json&) {}, 200, nullptr},
      {"two keys missing",
       [](Json& b) {
         // The answer is compared as an ordered array, so the two texts must come back in this
         // order, nomRestaurant before siret.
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
         // A braced list whose elements are not all pairs starting with a string becomes a JSON
         // array, here ["a.png", 3]: one wrong element is enough to refuse the whole list.
         b["imagesCarrousel"] = {"a.png", 3};
       },
       406, nullptr},
      {"image list",
       [](Json& b) {
         // Two plain strings also make an array, not an object with key "b1.png", because the
         // elements themselves are not pairs.
         b["imagesBandeau"] = {"b1.png", "b2.jpg"};
       },
       200, nullptr},
      {"kiosk text as number", [](Json& b) { b["traduction"]["accueil"]["titre"] = 5; }, 406,
       "traduction.accueil.titre doit être un texte ou un groupe de textes"},
      {"kiosk texts as list", [](Json& b) { b["traduction"] = Json::array(); }, 406, nullptr},
      {"kiosk texts nested too deep",
       [](Json& b) {
         // The doubled braces make an object, {"x": "y"}, so a group stands where the seed has a
         // text: traduction.notification.article.ajout.x is one level below the deepest seed text.
         b["traduction"]["notification"]["article"]["ajout"] = {{"x", "y"}};
       },
       406, nullptr},
      {"empty kiosk text", [](Json& b) { b["traduction"]["accueil"]["titre"] = ""; }, 200, nullptr},
      {"unknown kiosk text kept",
       [](Json& b) {
         // Becomes {"texte": "ok"}. Groups the seed lacks are accepted inside traduction, whereas
         // an unknown key at the top of the record is refused.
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
  // Without the session opened here the saves would be answered 401, before any rule of the record
  // could show.
  login();
  // Starting baseline; the first case is an accepted save and replaces it with what it sent.
  Json expected = get_record();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, since the edit changes it and must not carry over to the next one.
    Json body = save_body();
    c.edit(body);
    auto res = put(body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    // Parsing without exceptions turns an answer that is not JSON into a discarded value, so the
    // checks below fail under the case's name instead of the test ending on a throw.
    const Json answer = Json::parse(res->body, nullptr, false);
    if (!c.body.is_null()) {
      EXPECT_EQ(answer, c.body);
    }
    // Each text starts with its key and a space, so "siret est obligatoire" yields "siret", which
    // the sent body must really lack. This catches keys named wrongly; the exact list is checked
    // by the case with two keys missing.
    if (c.status == 400) {
      ASSERT_TRUE(answer["message"].is_array());
      for (const auto& text : answer["message"]) {
        const std::string key = text.get<std::string>().substr(0, text.get<std::string>().find(' '));
        EXPECT_FALSE(body.contains(key)) << text;
      }
    }
    if (c.status == 406) {
      EXPECT_TRUE(answer.is_string());
    }
    // The record is rebuilt as record_to_save builds it: `_id` first, then the sent values,
    // skipping an `_id` in the body. The answer must be this whole record, and it becomes the
    // baseline for the refusals that follow.
    if (c.status == 200) {
      expected = Json{{"_id", id_}};
      for (const auto& [key, value] : body.items())
        if (key != "_id") expected[key] = value;
      EXPECT_EQ(answer, expected);
    }
    // A refused save leaves the stored record as the last accepted one.
    EXPECT_EQ(get_record(), expected);
  }
}

}  // namespace
}  // namespace kiosk::config_service
