// The Wi-Fi commands through the real executable's stdio bridge, as the
// owner's front end drives them, with a collaborator talking HTTP beside it.
#include <gtest/gtest.h>

#include "host_test_support.h"
#include "platform/folders.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

using veldra::testing::Child;

// Fixture that gives each test a throw-away home folder and the matching environment, so the
// executable under test keeps its Wi-Fi state inside that folder on non-Windows systems.
class WifiThroughTheHost : public ::testing::Test {
 protected:
  // Windows takes the data folder from the shell: the state file lands in
  // this user's LOCALAPPDATA, which only a throw-away Wine prefix may lose.
  void SetUp() override {
#ifdef _WIN32
    if (!veldra::testing::UnderWine()) GTEST_SKIP() << "would replace this Windows user's Wi-Fi state";
    // Starts from no saved state; a file left by an earlier run would bring back its sessions and
    // break the restart checks.
    std::filesystem::remove(StateFile());
#endif
  }
  // HOME and XDG_DATA_HOME both point into the temporary folder, and StateFile builds its
  // non-Windows path under the same "data" folder.
  std::map<std::string, std::string> Env() const {
    return {{"HOME", home.path.string()}, {"XDG_DATA_HOME", (home.path / "data").string()}};
  }
  // Where the executable is expected to save its state: on Windows from the shell's data folder,
  // which Env does not change; elsewhere under the XDG data folder given in Env.
  std::filesystem::path StateFile() const {
#ifdef _WIN32
    return platform::AppDataDir() / "wifi_state.json";
#else
    return home.path / "data" / "VELDRA" / "com.veldra.ondivo" / "wifi_state.json";
#endif
  }
  // Sends one command and returns the bridge's answer line as JSON.
  Json Command(Child& host, int id, const std::string& cmd, const Json& args) {
    // Each command is one JSON line with id, cmd and args, and the next line read is taken as its
    // answer, so commands must go one at a time.
    EXPECT_TRUE(host.WriteLine(Json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump()));
    auto line = host.ReadLine();
    EXPECT_TRUE(line.has_value()) << cmd;
    // A missing answer gives a null Json rather than a parse exception, so the test records the
    // failure and goes on.
    return line ? Json::parse(*line) : Json();
  }
  // Requires "ok" to be true; a result that comes back as a JSON string holding a document is
  // parsed a second time, and any other result is returned unchanged.
  Json Result(Child& host, int id, const std::string& cmd, const Json& args = Json::object()) {
    Json answer = Command(host, id, cmd, args);
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    const Json& r = answer["result"];
    return r.is_string() ? Json::parse(r.get<std::string>()) : r;
  }
  TempDir home;
};

TEST_F(WifiThroughTheHost, OwnerStartsCollaboratorLogsInAndStaysAcrossARestart) {
  const Json snapshot = Json::parse(R"({"app_nom":"VELDRA Ondivo","identifiant_paquet":"com.veldra.ondivo",
      "comptes":[{"id":"u1","identifiant":"awa","role":"operateur","actif":true,"pin_hash_hex":"p"}],
      "tables":{"ventes":[]}})");
  // Both processes ask for this same port.
  const std::uint16_t wanted = FreePortRun(1);
  std::string token;
  {
    Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, Env());
    Json status = Result(host, 1, "demarrer_serveur_wifi", Json{{"port", wanted}, {"snapshotJson", snapshot.dump()}});
    ASSERT_EQ(status["actif"], true);
    std::uint16_t port = status["port"];
    EXPECT_EQ(status["url_base"], "http://" + status["ip"].get<std::string>() + ":" + std::to_string(port));

    EXPECT_EQ(Get(port, "/api/wifi/info").JsonBody()["app_nom"], "VELDRA Ondivo");
    HttpReply page = Get(port, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(std::string(kHostMarker) + "</head>"), std::string::npos);

    // Signs in with the one account in the snapshot; the token must be 64 characters long.
    token = Post(port, "/api/wifi/login", Json{{"identifiant", "awa"}, {"pin_hash_hex", "p"}}).JsonBody()["token"];
    ASSERT_EQ(token.size(), 64u);
    EXPECT_EQ(Post(port, "/api/wifi/mutate",
                   Json{{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", "r1"}}}}, token)
                  .status,
              200);
    Json report = Result(host, 2, "tirer_mutations_wifi");
    ASSERT_EQ(report["mutations"].size(), 1u);
    EXPECT_EQ(report["mutations"][0]["utilisateur"], "awa");
    EXPECT_EQ(Result(host, 3, "maj_snapshot_wifi", Json{{"snapshotJson", snapshot.dump()}})["ok"], true);
    // A snapshot of just "{" is refused; rfind with position 0 checks only that the error starts
    // with the given text.
    Json bad = Command(host, 4, "maj_snapshot_wifi", Json{{"snapshotJson", "{"}});
    EXPECT_EQ(bad["ok"], false);
    EXPECT_EQ(bad["error"].get<std::string>().rfind("Snapshot JSON invalide : ", 0), 0u);

    EXPECT_TRUE(Result(host, 5, "arreter_serveur_wifi").is_null());
    Json stopped = Result(host, 6, "etat_serveur_wifi");
    EXPECT_EQ(stopped["actif"], false);
    // After stopping, the status still reports the port it used.
    EXPECT_EQ(stopped["port"], port);

    // Closing stdin ends the bridge, and it must exit with code 0.
    host.CloseInput();
    EXPECT_EQ(host.Wait(), 0);
  }

  veldra::testing::ExpectOwnerOnly(StateFile());

  // A new process: the collaborator is still signed in.
  Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, Env());
  // The second process loads the saved state, so its start status lists the first process's
  // session with the same token.
  Json status = Result(host, 1, "demarrer_serveur_wifi", Json{{"port", wanted}, {"snapshotJson", snapshot.dump()}});
  ASSERT_EQ(status["sessions"].size(), 1u);
  EXPECT_EQ(status["sessions"][0]["token"], token);
  EXPECT_EQ(Get(status["port"], "/api/wifi/snapshot", token).status, 200);
  EXPECT_TRUE(Result(host, 2, "revoquer_session_wifi", Json{{"token", token}}).is_null());
  EXPECT_EQ(Get(status["port"], "/api/wifi/snapshot", token).JsonBody()["erreur"], "Session révoquée par le Propriétaire.");
  host.CloseInput();
  EXPECT_EQ(host.Wait(), 0);
}

}  // namespace
}  // namespace veldra::wifi::testing
