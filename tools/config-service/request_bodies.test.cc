// Bodies nested too deep are refused naming the key that holds them, whatever their shape.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "config_service_test_support.h"

namespace kiosk::config_service {
namespace {

using testing::ConfigServiceTest;
using testing::Json;

TEST_F(ConfigServiceTest, DeepNestingIsRefusedNamingTheKey) {
  login();
  // About 150 KB: well under the size cap, deep enough to exhaust a stack if built recursively.
  const std::string deep = std::string(75'000, '[') + std::string(75'000, ']');
  Json body = save_body();
  std::string text = body.dump();
  const std::string key = "\"imagesCarrousel\":";
  const auto at = text.find(key) + key.size();
  text.replace(at, text.find(']', at) + 1 - at, deep);
  auto res = client().Put(("/configuration/" + id_).c_str(), session(), text, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 406);
  EXPECT_EQ(Json::parse(res->body), "imagesCarrousel est imbriqué sur trop de niveaux (64 au plus)");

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

}  // namespace
}  // namespace kiosk::config_service
