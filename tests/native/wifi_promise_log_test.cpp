// The promise log on real files: an older state file still loads, a torn
// last record is dropped, a kill at any step of a compaction neither loses
// nor repeats a write, and a full queue refuses writes until the owner pulls.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include "wifi/api.h"
#include "wifi/log_records.h"
#include "wifi/state_file.h"
#include "wifi_test_support.h"
#ifdef _WIN32
#include "host_test_support.h"
#endif

namespace veldra::wifi::testing {
namespace {

namespace fs = std::filesystem;

Json Farm() {
  return Json::parse(R"({"identifiant_paquet":"com.veldra.ondivo",
    "comptes":[{"id":"u1","identifiant":"gest","role":"gestionnaire","actif":true,"pin_hash_hex":"p"},
               {"id":"u2","identifiant":"awa","role":"operateur","actif":true,"pin_hash_hex":"p2"}],
    "tables":{"ventes":[{"id":"v1","version_enregistrement":2}]}})");
}

Json Upsert(const std::string& op, const std::string& id) {
  return {{"op_uuid", op}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", id}, {"poids", 12}}}};
}

// Under Wine an owner-only file cannot be deleted ("Access denied"), though
// Windows deletes it: a folded-in log then stays behind, harmless since no
// state file names it, and only its removal goes unchecked there.
void ExpectRemoved(const fs::path& p) {
#ifdef _WIN32
  if (veldra::testing::UnderWine()) {
    std::printf("[ WINE     ] removal of %s unchecked: Wine refuses to delete owner-only files\n",
                p.filename().string().c_str());
    return;
  }
#endif
  EXPECT_FALSE(fs::exists(p)) << p;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PromiseLogFiles : public ::testing::Test {
 protected:
  void SetUp() override { port = t.Start(Farm()); }
  fs::path Folder() const { return t.dir.path / "VELDRA" / "com.veldra.ondivo"; }
  std::string Login() {
    return Post(port, "/api/wifi/login", Json{{"identifiant", "gest"}, {"pin_hash_hex", "p"}}).JsonBody()["token"];
  }
  Json Pull() {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    PullReport r = TakePullReport(t.rt->state, t.Now(), {t.rt->config.data_root, nullptr});
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok ? Json::parse(r.text) : Json();
  }
  std::set<std::string> PulledOps() {
    std::set<std::string> ops;
    const Json report = Pull();
    for (const auto& m : report["mutations"]) ops.insert(m["op_uuid"].get<std::string>());
    return ops;
  }
  void Restart() {
    t.rt.reset();
    t.Make();
    port = t.Start(Farm());
  }
  // The one log file of the folder.
  fs::path Log() const {
    for (const auto& e : fs::directory_iterator(Folder())) {
      if (e.path().filename().string().rfind("wifi_promises.", 0) == 0) return e.path();
    }
    return {};
  }

  TestRuntime t;
  std::uint16_t port = 0;
};

// A state file as the previous version wrote it (no log, no "journal"):
// an owner upgrading keeps the queued write and the first-access PIN.
TEST_F(PromiseLogFiles, AStateFileOfThePreviousFormatStillLoads) {
  t.rt.reset();
  fs::create_directories(Folder());
  std::ofstream(Folder() / "wifi_state.json")
      << R"({"applied_op_uuids":["old-1","old-2"],"revision":41,"mutations":[)"
      << R"({"op_uuid":"old-2","type":"upsert","table":"ventes","record":{"id":"v9","poids":3,"version_enregistrement":1},"utilisateur":"awa"}],)"
      << R"("comptes_maj":[{"id":"u1","identifiant":"gest","role":"gestionnaire","actif":true,"pin_hash_hex":"p-neuf"}],)"
      << R"("invitations_maj":null})";
  t.Make();
  port = t.Start(Farm());
  EXPECT_EQ(Post(port, "/api/wifi/login", Json{{"identifiant", "gest"}, {"pin_hash_hex", "p-neuf"}}).status, 200);
  const std::string token =
      Post(port, "/api/wifi/login", Json{{"identifiant", "gest"}, {"pin_hash_hex", "p-neuf"}}).JsonBody()["token"];
  EXPECT_EQ(Post(port, "/api/wifi/mutate", Upsert("old-1", "v1"), token).JsonBody()["idempotent"], true);
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("new-1", "v2"), token).status, 200);
  Restart();
  const Json report = Pull();
  ASSERT_EQ(report["mutations"].size(), 2u);
  EXPECT_EQ(report["mutations"][0]["op_uuid"], "old-2");
  EXPECT_EQ(report["mutations"][0]["utilisateur"], "awa");
  EXPECT_EQ(report["mutations"][1]["op_uuid"], "new-1");
  EXPECT_GE(report["revision"].get<std::uint64_t>(), 42u);
  EXPECT_EQ(report["comptes_maj"][0]["pin_hash_hex"], "p-neuf");
}

// A crash in the middle of an append leaves part of a record: never
// answered, it is dropped, and later records land after the last whole one.
TEST_F(PromiseLogFiles, ATornLastRecordIsDroppedAndTheLogGoesOn) {
  const std::string token = Login();
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("a", "r1"), token).status, 200);
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("b", "r2"), token).status, 200);
  t.rt.reset();
  const std::string whole = Slurp(Log());
  for (const std::string torn : {std::string(R"({"m":{"op_uuid":"c","type":"ups)"), std::string("\0\0\0\0", 4)}) {
    std::ofstream(Log(), std::ios::binary | std::ios::trunc) << whole << torn;
    t.Make();
    port = t.Start(Farm());
    EXPECT_EQ(Slurp(Log()), whole) << "the torn tail is cut";
    t.rt.reset();
  }
  t.Make();
  port = t.Start(Farm());
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("d", "r3"), Login()).status, 200);
  Restart();
  EXPECT_EQ(PulledOps(), (std::set<std::string>{"a", "b", "d"}));
}

// A compaction writes the next log, then the state file naming it, then
// removes the old log. A kill after each step, rebuilt on disk: every
// confirmed write is pulled once, none twice; leftover temporary files go.
TEST_F(PromiseLogFiles, AKillAtAnyStepOfACompactionLosesAndRepeatsNothing) {
  const std::string token = Login();
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("a", "r1"), token).status, 200);
  ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("b", "r2"), token).status, 200);
  const fs::path old_log = Log();
  const std::string old_log_text = Slurp(old_log);
  const std::string old_state = Slurp(Folder() / "wifi_state.json");

  // Killed after the next log was made, before the state file was replaced
  // (its temporary file half written).
  t.rt.reset();
  const std::string next_name = "wifi_promises.99.log";
  std::ofstream(Folder() / next_name) << "{\"journal\":99}\n";
  std::ofstream(Folder() / ".wifi_state.json.123-4-5-0.tmp") << "{\"journal\":99,\"appl";
  t.Make();
  port = t.Start(Farm());
  EXPECT_FALSE(fs::exists(Folder() / ".wifi_state.json.123-4-5-0.tmp"));
  EXPECT_FALSE(fs::exists(Folder() / next_name)) << "a log no state file names is removed";
  const Json first = Pull();
  std::set<std::string> ops;
  for (const auto& m : first["mutations"]) ops.insert(m["op_uuid"].get<std::string>());
  EXPECT_EQ(ops, (std::set<std::string>{"a", "b"}));

  // Killed after the state file took the pull in, before the old log went:
  // that log is not replayed again.
  t.rt.reset();
  std::ofstream(old_log, std::ios::binary) << old_log_text;
  t.Make();
  port = t.Start(Farm());
  EXPECT_TRUE(Pull()["mutations"].empty()) << "pulled writes are not handed over twice";
  EXPECT_EQ(Post(port, "/api/wifi/mutate", Upsert("a", "r1"), Login()).JsonBody()["idempotent"], true);
  ExpectRemoved(old_log);
  (void)old_state;
}

// The queue is bounded: beyond it a write is refused with 503 and the
// reason, and goes through once the owner has pulled.
TEST_F(PromiseLogFiles, AFullQueueRefusesWritesUntilTheOwnerPulls) {
  {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    t.rt->state.queue_limit = 3;
  }
  const std::string token = Login();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Post(port, "/api/wifi/mutate", Upsert("w" + std::to_string(i), "r"), token).status, 200);
  HttpReply full = Post(port, "/api/wifi/mutate", Upsert("w3", "r"), token);
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.JsonBody()["erreur"],
            "L'appareil maître doit d'abord synchroniser : ouvrez VELDRA Ondivo sur l'appareil maître, puis réessayez.");
  EXPECT_EQ(Post(port, "/api/wifi/mutate", Upsert("w0", "r"), token).JsonBody()["idempotent"], true)
      << "a replay of an applied write is still recognised";
  EXPECT_EQ(PulledOps(), (std::set<std::string>{"w0", "w1", "w2"}));
  EXPECT_EQ(Post(port, "/api/wifi/mutate", Upsert("w3", "r"), token).status, 200);

  // Bounded by bytes too.
  {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    t.rt->state.queue_limit = 1000;
    t.rt->state.queue_limit_bytes = 4096;
  }
  Json big = Upsert("big", "r");
  big["record"]["notes"] = std::string(5000, 'x');
  EXPECT_EQ(Post(port, "/api/wifi/mutate", big, token).status, 503);
}

// Concurrent writers: each confirmed write is in the log once, and the log
// passing its size is folded into the state file without losing any.
TEST_F(PromiseLogFiles, ConcurrentWritesAndASizeCompactionKeepEveryConfirmedWrite) {
  {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    t.rt->state.compact_min_bytes = 2000;  // a few records
    t.rt->state.compact_log_bytes = 2000;
  }
  const std::string token = Login();
  std::mutex m;
  std::set<std::string> confirmed;
  std::vector<std::thread> writers;
  for (int w = 0; w < 6; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 15; ++i) {
        const std::string op = "w" + std::to_string(w) + "-" + std::to_string(i);
        if (Post(port, "/api/wifi/mutate", Upsert(op, "r" + std::to_string(i)), token).status == 200) {
          std::lock_guard<std::mutex> hold(m);
          confirmed.insert(op);
        }
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(confirmed.size(), 90u);
  EXPECT_GT(Json::parse(Slurp(Folder() / "wifi_state.json"))["journal"].get<int>(), 1) << "compacted on the way";
  Restart();
  EXPECT_EQ(PulledOps(), confirmed);
}

// Mutation lines are read back without a document; whatever they hold, the
// result is the one the general reading gives, and any other line is left
// to the general reading.
TEST(LoggedMutations, ReadBackAsTheGeneralReadingDoes) {
  const char* mutations[] = {
      R"({"op_uuid":"a","type":"upsert","table":"ventes","record":{"id":"r1","version_enregistrement":4,"cree_le":"2026-01-01T00:00:00.000Z","n":[1,{"id":"inner"}]},"utilisateur":"awa"})",
      R"({"op_uuid":"q\"uote","type":"upsert","table":"t\u00e9","record":{"utilisateur":"x\"},\"r\":9}","id":"r2","id":"r3","version_enregistrement":-1},"utilisateur":"é\\"})",
      R"({"op_uuid":"b","type":"upsert","table":"ventes","record":{"version_enregistrement":2.5,"cree_le":7},"utilisateur":""})",
      R"({"op_uuid":"c","type":"delete","table":"ventes","id":"r\n1","utilisateur":"gest"})",
  };
  for (const char* text : mutations) {
    const QueuedMutation general = *MutationFromJson(Json::parse(text));
    const std::string line = MutationRecord(general, 17);
    const auto fast = ReadLoggedMutation(line);
    ASSERT_TRUE(fast.has_value()) << line;
    EXPECT_EQ(fast->revision, 17u);
    EXPECT_EQ(MutationText(fast->mutation), MutationText(general)) << line;
    EXPECT_EQ(fast->mutation.record.id, general.record.id) << line;
    EXPECT_EQ(fast->mutation.record.version, general.record.version) << line;
    EXPECT_EQ(fast->mutation.record.cree_le, general.record.cree_le) << line;
  }
  const char* others[] = {R"({"comptes":[]})", R"({"m":{"op_uuid":"a","type":"upsert","table":"t","record":[1],"utilisateur":"u"},"r":1})",
                          R"({"m":{"op_uuid":"a","type":"other","table":"t","id":"x","utilisateur":"u"},"r":1})",
                          R"({"m":{"op_uuid":"a","type":"delete","table":"t","id":"x","utilisateur":"u"},"r":-1})", ""};
  for (const char* line : others) EXPECT_FALSE(ReadLoggedMutation(line).has_value()) << line;
}

}  // namespace
}  // namespace veldra::wifi::testing
