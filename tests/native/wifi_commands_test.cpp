// The six Wi-Fi commands as the front end calls them through the bridge.
#include <gtest/gtest.h>

#include <fstream>

#include "wifi/commands.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

// Each test gets a fresh runtime and a table filled from it in SetUp. table is declared after t,
// so it is destroyed first, before the runtime its commands were built against.
class WifiCommands : public ::testing::Test {
 protected:
  void SetUp() override { AddWifiCommands(table, *t.rt); }
  // table.at throws for a name it does not hold, so a misspelt command fails the test instead of
  // being skipped.
  Json Call(const std::string& name, const Json& args = Json::object()) { return table.at(name)(args); }
  // Commands that answer "as JSON text" return a string holding JSON.
  Json CallText(const std::string& name, const Json& args = Json::object()) {
    Json result = Call(name, args);
    EXPECT_TRUE(result.is_string()) << name;
    // On a non-string result the expectation above has already failed, and a null Json is returned
    // so the test goes on without a parse exception.
    return result.is_string() ? Json::parse(result.get<std::string>()) : Json();
  }
  TestRuntime t;
  CommandTable table;
};

TEST_F(WifiCommands, RegistersTheSixNames) {
  std::vector<std::string> names;
  // The expected list is in alphabetical order, so this check also pins the order in which the
  // table is walked.
  for (const auto& [name, fn] : table) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"arreter_serveur_wifi", "demarrer_serveur_wifi", "etat_serveur_wifi",
                                             "maj_snapshot_wifi", "revoquer_session_wifi", "tirer_mutations_wifi"}));
}

TEST_F(WifiCommands, StartStatusStop) {
  std::uint16_t wanted = FreePortRun(1);
  Json status = CallText("demarrer_serveur_wifi",
                         Json{{"port", wanted}, {"snapshotJson", R"({"app_nom":"VELDRA Ondivo"})"}});
  // A valid snapshot moves the revision from 1 to 2; the next test shows that an unparseable one
  // leaves it at 1.
  EXPECT_EQ(status, (Json{{"actif", true}, {"ip", "127.0.0.1"}, {"port", wanted},
                          {"url_base", "http://127.0.0.1:" + std::to_string(wanted)}, {"sessions", Json::array()},
                          {"revision", 2}}));
  EXPECT_EQ(Get(wanted, "/api/wifi/info").JsonBody()["app_nom"], "VELDRA Ondivo");
  EXPECT_EQ(CallText("etat_serveur_wifi"), status);

  // Stopping answers null. Afterwards the status keeps the last port and ip but empties url_base
  // and clears actif.
  EXPECT_TRUE(Call("arreter_serveur_wifi").is_null());
  Json stopped = CallText("etat_serveur_wifi");
  EXPECT_EQ(stopped["actif"], false);
  EXPECT_EQ(stopped["url_base"], "");
  EXPECT_EQ(stopped["port"], wanted);
  EXPECT_EQ(stopped["ip"], "127.0.0.1");
}

TEST_F(WifiCommands, StartIgnoresASnapshotThatIsNotJson) {
  Json status = CallText("demarrer_serveur_wifi", Json{{"port", FreePortRun(1)}, {"snapshotJson", "{pas du json"}});
  EXPECT_EQ(status["actif"], true);
  EXPECT_EQ(status["revision"], 1);
}

TEST_F(WifiCommands, StartRefusesAPortOutOfRange) {
  // Each value fails in its own way: 70000 is above 65535, -1 is negative, "47820" is a string and
  // 1.5 is not an integer.
  for (const Json& port : {Json(70000), Json(-1), Json("47820"), Json(1.5)}) {
    EXPECT_THROW(Call("demarrer_serveur_wifi", Json{{"port", port}, {"snapshotJson", "{}"}}), CommandError) << port;
  }
  // A refused start leaves the server stopped.
  EXPECT_EQ(CallText("etat_serveur_wifi")["actif"], false);
}

TEST_F(WifiCommands, SnapshotUpdate) {
  try {
    Call("maj_snapshot_wifi", Json{{"snapshotJson", "{\"a\":"}});
    ADD_FAILURE() << "expected a refusal";
  } catch (const CommandError& e) {
    // rfind with position 0 is a prefix test, and the size check below requires some parser detail
    // after the prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Snapshot JSON invalide : ", 0), 0u) << e.what();
    EXPECT_GT(std::string(e.what()).size(), std::string("Snapshot JSON invalide : ").size());
  }
  EXPECT_EQ(CallText("etat_serveur_wifi")["revision"], 1) << "a refused snapshot changes nothing";
  // Each accepted snapshot raises the revision by one (1, 2, then 3), and a top-level array is
  // accepted as well as an object.
  EXPECT_EQ(Call("maj_snapshot_wifi", Json{{"snapshotJson", "{}"}}), Json(R"({"ok":true,"revision":2})"));
  EXPECT_EQ(Call("maj_snapshot_wifi", Json{{"snapshotJson", "[]"}}), Json(R"({"ok":true,"revision":3})"));
}

// A value nested 100 000 levels deep (in a record or in the structure) would
// take the process down in a copy or in the serialiser: such a snapshot is
// refused with a clear message, and changes nothing.
TEST_F(WifiCommands, SnapshotsNestedTooDeepAreRefused) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // 60 levels stays under the limit of 64 named in the refusal message.
  const std::string at_limit = std::string(60, '[') + std::string(60, ']');
  const std::string cases[] = {
      R"({"tables":{"ventes":[{"id":"v1","notes":)" + deep + "}]}}",
      R"({"structure":{"logo":)" + deep + "}}",
      deep,
  };
  // Every case goes through both the update and the start command, and each refusal must carry the
  // same text.
  for (const auto& snapshot : cases) {
    try {
      Call("maj_snapshot_wifi", Json{{"snapshotJson", snapshot}});
      ADD_FAILURE() << "expected a refusal";
    } catch (const CommandError& e) {
      EXPECT_STREQ(e.what(), "Snapshot JSON invalide : plus de 64 niveaux d'imbrication.");
    }
    try {
      Call("demarrer_serveur_wifi", Json{{"port", 0}, {"snapshotJson", snapshot}});
      ADD_FAILURE() << "expected a refusal";
    } catch (const CommandError& e) {
      EXPECT_STREQ(e.what(), "Snapshot JSON invalide : plus de 64 niveaux d'imbrication.");
    }
  }
  // Neither refused start nor refused update left a trace: the server is not running and the
  // revision is still 1.
  Json status = CallText("etat_serveur_wifi");
  EXPECT_EQ(status["actif"], false) << "a refused snapshot starts nothing";
  EXPECT_EQ(status["revision"], 1) << "and changes nothing";
  // Nesting within the limit is the owner's business.
  EXPECT_EQ(Call("maj_snapshot_wifi", Json{{"snapshotJson", R"({"structure":{"logo":)" + at_limit + "}}"}}),
            Json(R"({"ok":true,"revision":2})"));
}

TEST_F(WifiCommands, PullAndRevoke) {
  Json snapshot = Json::parse(R"({"identifiant_paquet":"com.veldra.ondivo","comptes":[
      {"id":"u1","identifiant":"awa","role":"gestionnaire","actif":true,"pin_hash_hex":"p"}]})");
  // The port is read back from the status rather than reused from the request.
  std::uint16_t port =
      CallText("demarrer_serveur_wifi", Json{{"port", FreePortRun(1)}, {"snapshotJson", snapshot.dump()}})["port"];
  std::string token =
      Post(port, "/api/wifi/login", Json{{"identifiant", "awa"}, {"pin_hash_hex", "p"}}).JsonBody()["token"];
  // The reply is not checked here; the pull below shows whether the write was queued.
  Post(port, "/api/wifi/mutate",
       Json{{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "caisse"}, {"record", {{"id", "c1"}}}}, token);

  Json report = CallText("tirer_mutations_wifi");
  EXPECT_EQ(report["mutations"].size(), 1u);
  EXPECT_TRUE(report["comptes_maj"].is_null());
  EXPECT_TRUE(report["invitations_maj"].is_null());
  ASSERT_EQ(report["sessions"].size(), 1u);
  EXPECT_EQ(report["sessions"][0]["token"], token);
  EXPECT_EQ(report["revision"], 3);
  // Members in the documented order.
  std::vector<std::string> keys;
  // Collecting keys in this order relies on Json keeping members in insertion order, so the check
  // pins the report's layout.
  for (const auto& [k, v] : report.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"mutations", "comptes_maj", "invitations_maj", "sessions", "revision", "refus"}));

  // Revoking an unknown token also answers null, not an error, and leaves the one session in
  // place.
  EXPECT_TRUE(Call("revoquer_session_wifi", Json{{"token", "inconnu"}}).is_null());
  EXPECT_EQ(CallText("etat_serveur_wifi")["sessions"].size(), 1u);
  EXPECT_TRUE(Call("revoquer_session_wifi", Json{{"token", token}}).is_null());
  EXPECT_TRUE(CallText("etat_serveur_wifi")["sessions"].empty());
  EXPECT_TRUE(CallText("tirer_mutations_wifi")["sessions"].empty());
  // Revocation reaches the sessions file at once.
  Json saved = Json::parse(std::ifstream(t.dir.path / "VELDRA" / "com.veldra.ondivo" / "wifi_sessions.json"));
  // The revoked session stays on disk, marked revoquee, even though status and pull no longer list
  // it.
  EXPECT_EQ(saved["sessions"][0]["revoquee"], true);
}

}  // namespace
}  // namespace veldra::wifi::testing
