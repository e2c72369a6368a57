// The role matrix and the command names, checked against the fixtures the front end's tests read too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "fixtures.h"
#include "host/file_commands.h"
#include "wifi/api.h"
#include "wifi/commands.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

TEST(SharedFacts, TheServerGrantsWritesAndDeletesAsTheRoleMatrixSays) {
  const Json fixture = Json::parse(kRolesFixture);
  ASSERT_EQ(fixture.at("roles").size(), 4u);
  for (const Json& row : fixture.at("roles")) {
    const std::string role = row.at("cle").get<std::string>();
    EXPECT_EQ(MayWrite(role), row.at("peutEcrire").get<bool>()) << role;
    EXPECT_EQ(MayDelete(role), row.at("peutSupprimer").get<bool>()) << role;
  }
  // A role text nobody knows gets the reader's rights, on both sides.
  const std::string unknown_as = fixture.at("unknownRoleReadsAs").get<std::string>();
  for (const Json& row : fixture.at("roles")) {
    if (row.at("cle") != unknown_as) continue;
    for (const char* odd : {"", "Proprietaire", "chef", "proprietaire "}) {
      EXPECT_EQ(MayWrite(odd), row.at("peutEcrire").get<bool>()) << odd;
      EXPECT_EQ(MayDelete(odd), row.at("peutSupprimer").get<bool>()) << odd;
    }
  }
}

TEST(SharedFacts, TheBridgeAnswersExactlyTheCommandsTheFrontEndNames) {
  TestRuntime t;
  CommandTable table;
  AddFileCommands(table, [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  AddWifiCommands(table, *t.rt);
  std::vector<std::string> names;
  for (const auto& [name, fn] : table) names.push_back(name);  // a std::map: sorted
  EXPECT_EQ(names, Json::parse(kCommandsFixture).get<std::vector<std::string>>());
}

}  // namespace
}  // namespace veldra::wifi::testing
