// Request bodies read in linear time must give the very value the JSON
// library gives, member order included.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "wifi/api.h"
#include "wifi/body_json.h"

namespace veldra::wifi {
namespace {

TEST(WifiBodyJson, SameValueAsTheLibrary) {
  std::string many_with_repeats = "{";
  for (int i = 0; i < 40; ++i) many_with_repeats += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
  many_with_repeats += "\"z\":{\"a\":1,\"a\":[2,{\"a\":3,\"b\":4,\"a\":5}]}}";
  const std::string cases[] = {
      R"({})",
      R"([])",
      R"(null)",
      R"("texte \u00e9\u0000 fin")",
      R"(-0.5e3)",
      R"(18446744073709551615)",
      R"(-9223372036854775808)",
      R"({"id":"v3","client":"Awa","version_enregistrement":3,"a":null,"b":true,"c":false,"d":1.25})",
      R"({"b":1,"a":2,"b":3})",  // repeated member: first place, last value
      R"({"record":{"z":1,"y":[{"x":[]},{}],"w":"é"},"op_uuid":"o"})",
      R"(  {"a" : [1 , 2] }  )",
      many_with_repeats,
  };
  for (const auto& text : cases) {
    std::optional<Json> mine = ParseJsonLinear(text, 64);
    ASSERT_TRUE(mine.has_value()) << text;
    EXPECT_EQ(mine->dump(), Json::parse(text).dump()) << text;
  }
}

TEST(WifiBodyJson, RefusesWhatIsNotJsonOrTooDeep) {
  const std::string cases[] = {
      "", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "nul", "\"\xff\"", "1e999", "{'a':1}",
      std::string(65, '[') + std::string(65, ']'),
  };
  for (const auto& text : cases) EXPECT_FALSE(ParseJsonLinear(text, 64).has_value()) << text;
  EXPECT_TRUE(ParseJsonLinear(std::string(64, '[') + std::string(64, ']'), 64).has_value());
}

// A 4 MiB body of a few hundred thousand members: the library's own reader
// needs minutes for it (and the route held every other request up meanwhile).
TEST(WifiBodyJson, HugeObjectKeepsEveryMemberInOrder) {
  std::string body = "{\"identifiant\":\"x\"";
  int n = 0;
  while (body.size() < 4'000'000) body += ",\"k" + std::to_string(n++) + "\":0";
  body += ",\"identifiant\":\"awa\"}";
  Json in = ParseBody(body);
  ASSERT_EQ(in.size(), static_cast<std::size_t>(n) + 1);
  EXPECT_EQ(in.begin().key(), "identifiant");
  EXPECT_EQ(in["identifiant"], "awa");
  EXPECT_EQ(std::prev(in.end()).key(), "k" + std::to_string(n - 1));
}

}  // namespace
}  // namespace veldra::wifi
