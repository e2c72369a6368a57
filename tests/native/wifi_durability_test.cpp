// What a 200 answer promises is on disk before the answer: queued writes,
// applied identifiers, the server's account and invitation changes. A
// restart (or a kill) hands them over exactly once; a write that cannot be
// made durable is refused, not answered as done.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include "host_test_support.h"
#include "wifi/api.h"
#include "wifi/commands.h"
#include "wifi/state_file.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

Json FarmSnapshot() {
  return Json::parse(R"({"identifiant_paquet":"com.veldra.ondivo",
    "comptes":[
      {"id":"u1","identifiant":"gest","role":"gestionnaire","actif":true,"pin_hash_hex":"p"},
      {"id":"u2","identifiant":"nouveau","role":"operateur","actif":true,"pin_hash_hex":"p0","premier_acces":true}],
    "invitations":[{"code":"654321","statut":"active","collaborateur_id":"u2"}],
    "tables":{"ventes":[{"id":"v1","version_enregistrement":2}]}})");
}

Json Upsert(const std::string& op, const std::string& id) {
  return {{"op_uuid", op}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", id}, {"poids", 12}}}};
}

// A write that may meet a host already gone: no expectation on the
// connection itself.
HttpReply TryWrite(std::uint16_t port, const Json& body, const std::string& token) {
  platform::IoError err;
  platform::Socket s = platform::ConnectLoopback(port, &err);
  if (!s.valid()) return {};
  SetReceiveTimeout(s.fd(), 20000);
  const std::string text = body.dump();
  SendAll(s, "POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + token +
                 "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text);
  return ReadReply(s);
}

std::set<std::string> PulledOps(const Json& report) {
  std::set<std::string> ops;
  for (const auto& m : report["mutations"]) ops.insert(m["op_uuid"].get<std::string>());
  return ops;
}

// The records of the folder's promise log, header left out.
std::vector<Json> LogRecords(const std::filesystem::path& folder) {
  std::vector<Json> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("wifi_promises.", 0) != 0) continue;
    std::ifstream in(e.path());
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) out.push_back(Json::parse(line));
  }
  return out;
}

class WifiDurability : public ::testing::Test {
 protected:
  void SetUp() override { port = t.Start(FarmSnapshot()); }
  // Failed saves, read under the state lock (they are written under it).
  std::vector<std::string> Reports() {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    return *reports;
  }
  std::string Login() {
    return Post(port, "/api/wifi/login", Json{{"identifiant", "gest"}, {"pin_hash_hex", "p"}}).JsonBody()["token"];
  }
  Json Pull() {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    PullReport r = TakePullReport(t.rt->state, t.Now(), {t.rt->config.data_root, t.rt->config.report_error});
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok ? Json::parse(r.text) : Json();
  }
  // A new runtime over the same folder, as after a restart.
  void Restart() {
    t.rt.reset();
    t.Make();
    port = t.Start(FarmSnapshot());
  }
  std::filesystem::path Folder() const { return t.dir.path / "VELDRA" / "com.veldra.ondivo"; }

  std::shared_ptr<std::vector<std::string>> reports = std::make_shared<std::vector<std::string>>();
  TestRuntime t{[r = reports](WifiConfig& c) { c.report_error = [r](const std::string& line) { r->push_back(line); }; }};
  std::uint16_t port = 0;
};

TEST_F(WifiDurability, QueuedWritesAndAccountChangesSurviveARestartAndArePulledOnce) {
  const std::string token = Login();
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("op-1", "v1"), token).status, 200);
  ASSERT_EQ(Post(port, "/api/wifi/mutate",
                 Json{{"op_uuid", "op-2"}, {"type", "delete"}, {"table", "ventes"}, {"id", "v1"}}, token)
                .status,
            200);
  ASSERT_EQ(Post(port, "/api/wifi/login",
                 Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "p0"}, {"nouveau_sel_hex", "5a"},
                      {"nouveau_pin_hash_hex", "p1"}, {"nouveau_mdp_hash_hex", "m1"}, {"code_invite", "654321"}})
                .status,
            200);

  Restart();
  // The collaborator keeps seeing his writes, and logs in with his own PIN.
  Json tables = Get(port, "/api/wifi/snapshot", token).JsonBody()["tables"];
  EXPECT_EQ(tables["ventes"], Json::array());
  EXPECT_EQ(Post(port, "/api/wifi/login",
                 Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "p1"}, {"mot_de_passe_hash_hex", "m1"}})
                .status,
            200);

  Json report = Pull();
  ASSERT_EQ(report["mutations"].size(), 2u);
  EXPECT_EQ(report["mutations"][0]["op_uuid"], "op-1");
  EXPECT_EQ(report["mutations"][0]["record"]["version_enregistrement"], 3);
  EXPECT_EQ(report["mutations"][1], (Json{{"op_uuid", "op-2"}, {"type", "delete"}, {"table", "ventes"}, {"id", "v1"},
                                          {"utilisateur", "gest"}}));
  ASSERT_TRUE(report["comptes_maj"].is_array());
  EXPECT_EQ(report["comptes_maj"][1]["pin_hash_hex"], "p1");
  ASSERT_TRUE(report["invitations_maj"].is_array());
  EXPECT_EQ(report["invitations_maj"][0]["statut"], "consommee");

  // Pulled is pulled: another restart hands nothing over again.
  Restart();
  report = Pull();
  EXPECT_TRUE(report["mutations"].empty());
  EXPECT_TRUE(report["comptes_maj"].is_null());
  EXPECT_TRUE(report["invitations_maj"].is_null());
  // And the replay of an applied write is still recognised.
  EXPECT_EQ(Post(port, "/api/wifi/mutate", Upsert("op-1", "v1"), token).JsonBody()["idempotent"], true);
}

// A full disk, a folder turned read-only, a file where the folder should be:
// the write is refused, nothing of it is kept, and it goes through once the
// disk takes it again. The parent of the data folder is a regular file here,
// which stops even root.
TEST_F(WifiDurability, AWriteThatCannotBeMadeDurableIsRefusedAndLeavesNothing) {
  const std::string token = Login();
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("op-1", "v1"), token).status, 200);

  const auto root = t.dir.path;
  const auto aside = root.parent_path() / (root.filename().string() + "-aside");
  std::filesystem::rename(root / "VELDRA", aside);
  std::ofstream(root / "VELDRA") << "not a folder";
  const std::uint64_t revision = ServerStatus(*t.rt)["revision"];

  HttpReply refused = Post(port, "/api/wifi/mutate", Upsert("op-2", "v2"), token);
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.JsonBody()["ok"], false);
  EXPECT_EQ(refused.JsonBody()["erreur"].get<std::string>().rfind("Enregistrement impossible sur l'appareil maître : ", 0),
            0u)
      << refused.body;
  EXPECT_EQ(ServerStatus(*t.rt)["revision"], revision);
  Json tables = Get(port, "/api/wifi/snapshot", token).JsonBody()["tables"];
  ASSERT_EQ(tables["ventes"].size(), 1u) << "v2 was not applied";
  EXPECT_FALSE(Reports().empty());

  // The owner's pull cannot empty the queue on disk either: it keeps it.
  {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    PullReport r = TakePullReport(t.rt->state, t.Now(), {t.rt->config.data_root, t.rt->config.report_error});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("Écritures Wi-Fi non relevées", 0), 0u) << r.error;
  }

  std::filesystem::remove(root / "VELDRA");
  std::filesystem::rename(aside, root / "VELDRA");
  HttpReply retried = Post(port, "/api/wifi/mutate", Upsert("op-2", "v2"), token);
  EXPECT_EQ(retried.status, 200);
  EXPECT_FALSE(retried.JsonBody().contains("idempotent")) << "the refused write was never applied";
  Json report = Pull();
  EXPECT_EQ(PulledOps(report), (std::set<std::string>{"op-1", "op-2"}));
}

TEST_F(WifiDurability, ALoginThatCannotBeMadeDurableIsRefusedAndLeavesTheAccountAsItWas) {
  const auto root = t.dir.path;
  std::filesystem::remove_all(root / "VELDRA");
  std::ofstream(root / "VELDRA") << "not a folder";
  HttpReply r = Post(port, "/api/wifi/login",
                     Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "p0"}, {"nouveau_sel_hex", "5a"},
                          {"nouveau_pin_hash_hex", "p1"}, {"nouveau_mdp_hash_hex", "m1"}, {"code_invite", "654321"}});
  EXPECT_EQ(r.status, 500);
  std::filesystem::remove(root / "VELDRA");
  EXPECT_EQ(Post(port, "/api/wifi/login", Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "p1"}}).status, 401)
      << "the new PIN was not kept";
  Json report = Pull();
  EXPECT_TRUE(report["comptes_maj"].is_null());
  EXPECT_TRUE(report["invitations_maj"].is_null());
  EXPECT_TRUE(report["sessions"].empty());
}

// The sessions live in their own file: a write never rewrites them, so its
// cost does not grow with the number of stored sessions.
TEST_F(WifiDurability, WritesLeaveTheSessionsFileAloneUntilActivityIsDue) {
  const std::string token = Login();
  const auto sessions_file = Folder() / "wifi_sessions.json";
  const auto before = veldra::testing::FileIdentity(sessions_file);
  ASSERT_TRUE(before.has_value());
  veldra::testing::ExpectOwnerOnly(sessions_file);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("op-" + std::to_string(i), "r"), token).status, 200);
  }
  EXPECT_EQ(veldra::testing::FileIdentity(sessions_file), before) << "the sessions file was rewritten by a write";
  Json state = Json::parse(std::ifstream(Folder() / "wifi_state.json"));
  EXPECT_FALSE(state.contains("sessions"));
  EXPECT_EQ(LogRecords(Folder()).size(), 3u) << "the writes went to the log";

  // Activity times reach the disk with a write a minute later.
  t.Advance(kSessionsActivitySaveMs);
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("op-late", "r"), token).status, 200);
  Json sessions = Json::parse(std::ifstream(sessions_file));
  EXPECT_EQ(sessions["sessions"][0]["derniere_activite_ms"], t.Now());
}

TEST_F(WifiDurability, EachAccountKeepsAtMostTwentyStoredSessions) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 22; ++i) tokens.push_back(Login());
  // The two oldest made room.
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", tokens[0]).JsonBody()["erreur"], "Session inconnue ou expirée.");
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", tokens[1]).JsonBody()["erreur"], "Session inconnue ou expirée.");
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", tokens[2]).status, 200);
  // Closed sessions go before live ones.
  ASSERT_EQ(Post(port, "/api/wifi/logout", std::string(), tokens[10]).status, 200);
  tokens.push_back(Login());
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", tokens[2]).status, 200);
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", tokens[10]).JsonBody()["erreur"], "Session inconnue ou expirée.");
  Json stored = Json::parse(std::ifstream(Folder() / "wifi_sessions.json"))["sessions"];
  EXPECT_EQ(stored.size(), kSessionsPerAccount);
  // Another account is not affected.
  EXPECT_EQ(Post(port, "/api/wifi/login",
                 Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "p0"}, {"nouveau_sel_hex", "5a"},
                      {"nouveau_pin_hash_hex", "p1"}, {"nouveau_mdp_hash_hex", "m1"}})
                .status,
            200);
  EXPECT_EQ(Json::parse(std::ifstream(Folder() / "wifi_sessions.json"))["sessions"].size(), kSessionsPerAccount + 1);
}

// The real executable killed with SIGKILL in the middle of a burst of writes,
// then started again on the same folder (and killed once more just after a
// pull): every write answered 200 reaches the owner exactly once, across the
// pulls of every life.
TEST(WifiKill, EveryConfirmedWriteIsPulledExactlyOnceAfterAKill) {
  TempDir home;
  const std::map<std::string, std::string> env = {{"HOME", home.path.string()},
                                                  {"XDG_DATA_HOME", (home.path / "data").string()}};
  const std::uint16_t wanted = FreePortRun(1);
  int id = 0;
  auto command = [&](veldra::testing::Child& host, const std::string& cmd, const Json& args) {
    EXPECT_TRUE(host.WriteLine(Json{{"id", ++id}, {"cmd", cmd}, {"args", args}}.dump()));
    auto line = host.ReadLine();
    EXPECT_TRUE(line.has_value()) << cmd;
    Json answer = line ? Json::parse(*line) : Json();
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    const Json& result = answer["result"];
    return result.is_string() ? Json::parse(result.get<std::string>()) : result;
  };
  auto start = [&](veldra::testing::Child& host) -> std::uint16_t {
    return command(host, "demarrer_serveur_wifi", Json{{"port", wanted}, {"snapshotJson", FarmSnapshot().dump()}})["port"];
  };

  std::set<std::string> confirmed;
  std::multiset<std::string> pulled;
  auto pull = [&](veldra::testing::Child& host) {
    const Json report = command(host, "tirer_mutations_wifi", Json::object());
    for (const auto& m : report["mutations"]) pulled.insert(m["op_uuid"].get<std::string>());
    return report;
  };
  {
    veldra::testing::Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, env);
    const std::uint16_t port = start(host);
    const std::string token =
        Post(port, "/api/wifi/login", Json{{"identifiant", "gest"}, {"pin_hash_hex", "p"}}).JsonBody()["token"];
    ASSERT_EQ(token.size(), 64u);

    std::mutex confirmed_mutex;
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
      writers.emplace_back([&, w] {
        for (int i = 0; !stop.load(); ++i) {
          const std::string op = "w" + std::to_string(w) + "-" + std::to_string(i);
          HttpReply r = TryWrite(port, Upsert(op, "r" + std::to_string(i % 7)), token);
          if (!r.answered) return;  // the host is gone
          if (r.status == 200) {
            std::lock_guard<std::mutex> hold(confirmed_mutex);
            confirmed.insert(op);
          }
          answered.fetch_add(1);
        }
      });
    }
    while (answered.load() < 40) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pull(host);  // the owner's exchange, in the middle of the burst
    // A first access: the personal PIN must outlive the kill too.
    EXPECT_EQ(Post(port, "/api/wifi/login",
                   Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "p0"}, {"nouveau_sel_hex", "5a"},
                        {"nouveau_pin_hash_hex", "p1"}, {"nouveau_mdp_hash_hex", "m1"}})
                  .status,
              200);
    while (answered.load() < 120) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    host.Kill();
    stop.store(true);
    for (auto& w : writers) w.join();
  }
  ASSERT_GE(confirmed.size(), 100u);

  {
    veldra::testing::Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, env);
    const std::uint16_t port = start(host);
    // The first-access PIN set before the kill still opens, and reaches the owner.
    EXPECT_EQ(Post(port, "/api/wifi/login",
                   Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "p1"}, {"mot_de_passe_hash_hex", "m1"}})
                  .status,
              200);
    const Json report = pull(host);
    ASSERT_TRUE(report["comptes_maj"].is_array());
    EXPECT_EQ(report["comptes_maj"][1]["pin_hash_hex"], "p1");
    // Killed again right after the owner's pull, before any other change:
    // what it handed over is not handed over again.
    host.Kill();
  }
  veldra::testing::Child host({VELDRA_EXECUTABLE, "--bridge-stdio"}, env);
  start(host);
  EXPECT_TRUE(pull(host)["comptes_maj"].is_null());
  EXPECT_GE(pulled.size(), confirmed.size());
  for (const auto& op : confirmed) EXPECT_EQ(pulled.count(op), 1u) << op;
  for (const auto& op : pulled) EXPECT_EQ(pulled.count(op), 1u) << op << " pulled twice";
  host.CloseInput();
  EXPECT_EQ(host.Wait(), 0);
}

}  // namespace
}  // namespace veldra::wifi::testing
