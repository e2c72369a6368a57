// Working copy, sessions and the state file, with the clock passed in.
#include <gtest/gtest.h>

#include <fstream>

#include "wifi/state_file.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

// Three accounts for the session tests: u1 is an active operator, u2 an active reader, and u3 has
// "actif" as the text "true" rather than a boolean, which the validation cases below treat as an
// inactive account.
Json Accounts() {
  return Json::parse(R"([
    {"id":"u1","identifiant":"Awa","role":"operateur","actif":true},
    {"id":"u2","identifiant":"lea","role":"lecteur","actif":true},
    {"id":"u3","identifiant":"off","actif":"true"}
  ])");
}

// Builds a stored session with the activity and expiry times in milliseconds; `revoked` defaults
// to false, so only the revocation cases need to pass it.
Json Session(const std::string& token, const std::string& compte, std::int64_t last, std::int64_t expire,
             bool revoked = false) {
  return {{"token", token}, {"compte_id", compte}, {"derniere_activite_ms", last}, {"expire_le_ms", expire},
          {"revoquee", revoked}};
}

// Walks the edges of ValidateSession at now = kT0. The idle limit is inclusive: idle for exactly
// 300 000 ms passes, 300 001 ms fails. Expiry is also inclusive: expire == now passes, expire ==
// now - 1 fails. A missing or out-of-range time is read as 0.
TEST(WifiSessions, ValidationBoundaries) {
  const std::int64_t now = kT0;
  struct Case {
    const char* name;
    Json session;
    std::string token;
    int status;
    const char* message;
    bool revoked_after;
  };
  // Each case says whether validation itself marks the stored session revoked. It does for idle,
  // expired and inactive-account failures. It does not for a missing or unknown token or a
  // vanished account.
  const Case cases[] = {
      {"idle exactly 5 minutes", Session("t", "u1", now - 300000, now + 1), "t", 200, "", false},
      {"idle one ms more", Session("t", "u1", now - 300001, now + 1), "t", 401,
       "Session expirée après 5 minutes d'inactivité.", true},
      {"expires exactly now", Session("t", "u1", now, now), "t", 200, "", false},
      {"expired one ms ago", Session("t", "u1", now, now - 1), "t", 401,
       "Session expirée (durée maximale de 24 heures atteinte).", true},
      {"expiry missing counts as 0", {{"token", "t"}, {"compte_id", "u1"}, {"derniere_activite_ms", now}}, "t", 401,
       "Session expirée (durée maximale de 24 heures atteinte).", true},
      {"activity missing counts as idle since 1970", {{"token", "t"}, {"compte_id", "u1"}, {"expire_le_ms", now + 1}}, "t",
       401, "Session expirée après 5 minutes d'inactivité.", true},
      {"activity in the future counts as 0", Session("t", "u1", now + 999999, now + 1), "t", 200, "", false},
      {"no token", Session("t", "u1", now, now + 1), "", 401, "Jeton de session manquant.", false},
      {"other token", Session("t", "u1", now, now + 1), "u", 401, "Session inconnue ou expirée.", false},
      {"prefix of the token", Session("tok", "u1", now, now + 1), "to", 401, "Session inconnue ou expirée.", false},
      {"revoked", Session("t", "u1", now, now + 1, true), "t", 401, "Session révoquée par le Propriétaire.", true},
      {"account gone", Session("t", "u9", now, now + 1), "t", 401, "Compte collaborateur introuvable.", false},
      {"account inactive (actif not a boolean)", Session("t", "u3", now, now + 1), "t", 401,
       "Ce compte a été révoqué par le Propriétaire.", true},
  };
  // A fresh state per case keeps a revocation or activity update made by one case from leaking
  // into the next.
  for (const auto& c : cases) {
    WifiState st;
    st.comptes = Accounts();
    st.sessions.push_back(c.session);
    SessionCheck r = ValidateSession(st, c.token, now);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(IsTrue(st.sessions[0], "revoquee"), c.revoked_after) << c.name;
    // On success the session's last activity is moved to now, and the returned account is the one
    // the session names.
    if (c.status == 200) {
      EXPECT_EQ(st.sessions[0]["derniere_activite_ms"], now) << c.name;
      EXPECT_EQ(r.account["id"], c.session["compte_id"]) << c.name;
    }
  }
}

// The token index is a hint: sessions dropped, replaced or restored behind
// its back never make it name the wrong session or miss a stored one.
TEST(WifiSessions, FindsTheHolderOfATokenWhateverMovedSinceTheLastLookup) {
  // Token "b" is held at index 1 and index 3; the lookup must report the first holder, 1.
  WifiState st;
  st.sessions = Json::array({Session("a", "u1", 0, 1), Session("b", "u1", 0, 1), Session("c", "u2", 0, 1),
                             Session("b", "u2", 0, 1)});
  EXPECT_EQ(FindSession(st, "b"), 1u) << "the first holder";
  EXPECT_EQ(FindSession(st, "c"), 2u);
  // Erasing the first session shifts every index down by one. A stale index from the earlier
  // lookups would now point at the wrong session, so "c" must be found at 1 and "b" at 0.
  st.sessions.erase(st.sessions.begin());  // everything moves up one place
  EXPECT_EQ(FindSession(st, "c"), 1u);
  EXPECT_EQ(FindSession(st, "b"), 0u);
  // The replacement array has the same size as before but different tokens, so a cached position
  // for "b" must not be trusted without checking the token stored there.
  st.sessions = Json::array({Session("z", "u1", 0, 1), Session("c", "u1", 0, 1)});  // same size, other tokens
  EXPECT_EQ(FindSession(st, "b"), std::nullopt);
  EXPECT_EQ(FindSession(st, "z"), 0u);
  st.sessions.push_back(Session("new", "u1", 0, 1));
  EXPECT_EQ(FindSession(st, "new"), 2u);
  // A token that is not a string never matches, even when the index still remembers "new" at
  // position 2.
  st.sessions[2]["token"] = 7;  // not a text
  EXPECT_EQ(FindSession(st, "new"), std::nullopt);
  // The empty token never matches, whatever the sessions hold.
  EXPECT_EQ(FindSession(st, ""), std::nullopt);
  st.sessions.clear();
  EXPECT_EQ(FindSession(st, "z"), std::nullopt);
}

// ActiveSessions keeps "a" (idle exactly 300 000 ms) and "e", whose account u9 does not exist. It
// drops "b" (idle one ms too long), "c" (expiry at now) and "d" (revoked).
TEST(WifiSessions, ActiveFilter) {
  const std::int64_t now = kT0;
  WifiState st;
  st.sessions = Json::array({Session("a", "u1", now - 300000, now + 1), Session("b", "u1", now - 300001, now + 1),
                             Session("c", "u1", now, now), Session("d", "u1", now, now + 1, true),
                             Session("e", "u9", now, now + 1)});
  Json active = ActiveSessions(st, now);
  std::vector<std::string> tokens;
  for (const auto& s : active) tokens.push_back(s["token"]);
  // Only the state of the session itself counts here, not its account.
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "e"}));
}

TEST(WifiSessions, NewSessionAndRevocation) {
  // The role is the number 7, not a text; the new session stores "operateur" for it.
  Json account = Json::parse(R"({"id":"u1","identifiant":"Awa","nom_complet":"Awa D","role":7})");
  // Passing null for the device gives the default label. Expiry is creation plus 24 hours: 1000 +
  // 86 400 000 = 86 401 000.
  Json s = NewSession(account, nullptr, 1000, "tok");
  EXPECT_EQ(s, (Json{{"token", "tok"}, {"compte_id", "u1"}, {"identifiant", "Awa"}, {"nom_complet", "Awa D"},
                     {"role", "operateur"}, {"device_label", "Appareil collaborateur"}, {"cree_le_ms", 1000},
                     {"derniere_activite_ms", 1000}, {"expire_le_ms", 86401000}, {"revoquee", false}}));
  WifiState st;
  st.sessions = Json::array({Session("x", "u1", 0, 1), Session("y", "u1", 0, 1), Session("x", "u2", 0, 1)});
  // Revoking the empty or an unknown token returns false and changes nothing.
  EXPECT_FALSE(RevokeToken(st, ""));
  EXPECT_FALSE(RevokeToken(st, "z"));
  // Revoking "x" marks every session holding it, index 0 and index 2, and leaves "y" alone.
  EXPECT_TRUE(RevokeToken(st, "x"));
  EXPECT_EQ(st.sessions[0]["revoquee"], true);
  EXPECT_EQ(st.sessions[1]["revoquee"], false);
  EXPECT_EQ(st.sessions[2]["revoquee"], true);
}

// Each snapshot member with the wrong type is ignored: app_nom 5 keeps "VELDRA", structure "x"
// stays null, comptes as an object and tables as an array leave accounts and tables as they were.
TEST(WifiSnapshot, ReplacesOnlyWhatItCarries) {
  WifiState st;
  st.tables = Tables::FromJson({{"ventes", Json::array({{{"id", "a"}}})}});
  ApplySnapshot(st, Json{{"app_nom", 5}, {"structure", "x"}, {"comptes", {{"not", "array"}}}, {"tables", Json::array()}});
  EXPECT_EQ(st.app_nom, "VELDRA");
  EXPECT_TRUE(st.structure.is_null());
  EXPECT_EQ(st.tables.ToJson()["ventes"][0]["id"], "a");
  // The revision still moves from 1 to 2 even though nothing was taken from the snapshot.
  EXPECT_EQ(st.revision, 2u) << "the revision moves whatever changed";

  // The second snapshot has no tables member, so the existing "ventes" stays, and the revision
  // moves from 2 to 3.
  ApplySnapshot(st, Json{{"app_nom", "VELDRA Ondivo"}, {"identifiant_paquet", "com.veldra.ondivo"},
                         {"structure", {{"nomOrganisme", "F"}}}, {"tombstones", Json::array({{{"id", "z"}}})}});
  EXPECT_EQ(st.app_nom, "VELDRA Ondivo");
  EXPECT_EQ(st.identifiant_paquet, "com.veldra.ondivo");
  EXPECT_EQ(st.structure["nomOrganisme"], "F");
  EXPECT_EQ(st.tombstones.size(), 1u);
  EXPECT_EQ(st.tables.ToJson()["ventes"][0]["id"], "a") << "no tables member: tables untouched";
  EXPECT_EQ(st.revision, 3u);
}

// Replacing accounts revokes sessions whose account is no longer active: u2 was switched off, and
// the session with an empty compte_id matches no account; u1's session stays valid.
TEST(WifiSnapshot, AccountChangesRevokeSessions) {
  WifiState st;
  st.comptes = Accounts();
  st.sessions = Json::array({Session("a", "u1", 0, 1), Session("b", "u2", 0, 1), Session("c", "", 0, 1)});
  Json accounts = Accounts();
  accounts[1]["actif"] = false;
  ApplySnapshot(st, Json{{"comptes", accounts}});
  EXPECT_EQ(st.sessions[0]["revoquee"], false);
  EXPECT_EQ(st.sessions[1]["revoquee"], true);
  EXPECT_EQ(st.sessions[2]["revoquee"], true);

  // While the server holds account changes of its own, snapshots leave
  // accounts and sessions alone.
  st.comptes_modifies = true;
  // With comptes_modifies set, the empty account list is ignored: all three accounts remain and
  // u1's session is not revoked.
  ApplySnapshot(st, Json{{"comptes", Json::array()}});
  EXPECT_EQ(st.comptes.size(), 3u);
  EXPECT_EQ(st.sessions[0]["revoquee"], false);
  // invitations_modifiees protects the server's invitations in the same way.
  st.invitations_modifiees = true;
  st.invitations = Json::array({{{"code", "1"}}});
  ApplySnapshot(st, Json{{"invitations", Json::array()}});
  EXPECT_EQ(st.invitations.size(), 1u);
}

// Queued mutations are replayed over the incoming tables in queue order.
TEST(WifiSnapshot, QueuedWritesReplayInOrder) {
  WifiState st;
  for (const auto& m : Json::parse(R"([
    {"type":"upsert","table":"ventes","record":{"id":"a","v":2}},
    {"type":"upsert","table":"etangs","record":{"id":"e","v":1}},
    {"type":"delete","table":"ventes","id":"b"},
    {"type":"upsert","table":"ventes","record":{"id":"a","v":3}},
    {"type":"upsert","table":"odd","record":{"id":"o"}},
    {"type":"delete","table":"absente","id":"z"}
  ])")) {
    st.mutations.push_back(*MutationFromJson(m));
  }
  // In the expected result, "a" ends at v 3 (the later upsert wins over v 2 and the snapshot's v
  // 1). Both duplicate "b" records go. "odd", which is not an array in the snapshot, becomes a
  // table holding only "o". "etangs" and an empty "absente" are created by the writes aimed at
  // them.
  ApplySnapshot(st, Json::parse(R"({"tables":{"ventes":[{"id":"a","v":1},{"id":"b"},{"id":"b"},{"id":"c"}],
                                               "odd":"not an array"}})"));
  EXPECT_EQ(st.tables.Text(),
            Json::parse(R"({"ventes":[{"id":"a","v":3},{"id":"c"}],"odd":[{"id":"o"}],"etangs":[{"id":"e","v":1}],)"
                        R"("absente":[]})")
                .dump());
}

// Table names come from collaborators: one holding a NUL character is its
// own table, never the one named by the part before the NUL.
TEST(WifiSnapshot, TableNamesAreMatchedWhole) {
  // The name is eight bytes with a NUL after "ventes"; the explicit length keeps the bytes after
  // the NUL.
  WifiState st;
  const std::string odd("ventes\0x", 8);
  Json upsert = {{"type", "upsert"}, {"table", odd}, {"record", {{"id", "a"}, {"v", 9}}}};
  Json remove = {{"type", "delete"}, {"table", odd}, {"id", "b"}};
  st.mutations = {*MutationFromJson(upsert), *MutationFromJson(remove)};
  // Both writes must land in the NUL-named table, so "ventes" keeps a at v 1 and still has b.
  ApplySnapshot(st, Json::parse(R"({"tables":{"ventes":[{"id":"a","v":1},{"id":"b"}]}})"));
  Json tables = st.tables.ToJson();
  EXPECT_EQ(tables["ventes"], Json::parse(R"([{"id":"a","v":1},{"id":"b"}])"));
  EXPECT_EQ(tables[odd], Json::parse(R"([{"id":"a","v":9}])"));
}

// State is stored under root/VELDRA/<package identifier>/, split between a state file and a
// sessions file.
class WifiStateFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::optional<std::filesystem::path> root{dir.path};
  std::filesystem::path file = dir.path / "VELDRA" / "com.veldra.ondivo" / "wifi_state.json";
  std::filesystem::path sessions_file = dir.path / "VELDRA" / "com.veldra.ondivo" / "wifi_sessions.json";

  // Sets the package identifier that picks the folder the fixture's paths point to.
  WifiState Fresh() {
    WifiState st;
    st.identifiant_paquet = "com.veldra.ondivo";
    return st;
  }
};

TEST_F(WifiStateFileTest, SaveThenRestoreKeepsOnlyValidSessions) {
  const std::int64_t now = kT0;
  WifiState st = Fresh();
  // Four sessions: one live, one revoked, one expiring exactly at now, and one idle since time 0
  // but not expired.
  st.sessions = Json::array({Session("live", "u1", now, now + 1000), Session("revoked", "u1", now, now + 1000, true),
                             Session("expired", "u1", now, now), Session("stale", "u1", 0, now + 1000)});
  st.applied_op_uuids = {"op-1", "op-2"};
  st.revision = 40;
  ASSERT_TRUE(SaveStateFile(st, root));

  const auto log = file.parent_path() / "wifi_promises.1.log";
  // Each of the three written files must be readable by its owner only.
  for (const auto& f : {file, sessions_file, log}) veldra::testing::ExpectOwnerOnly(f);  // live tokens or hashes
  std::size_t entries = 0;
  // Exactly three entries means the temporary file used while writing was renamed away, not left
  // behind.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 3u) << "temporary file left behind";
  Json saved_sessions = Json::parse(std::ifstream(sessions_file));
  EXPECT_EQ(saved_sessions["sessions"].size(), 4u) << "revoked and expired ones are kept until the next start";
  Json saved = Json::parse(std::ifstream(file));
  EXPECT_EQ(saved["applied_op_uuids"], (Json{"op-1", "op-2"}));

  // On restore, revoked and expired sessions are dropped. "expired" has expiry equal to now and is
  // dropped too. The idle "stale" one is kept.
  WifiState back = Fresh();
  back.revision = 7;
  RestoreStateFile(back, root, now);
  std::vector<std::string> tokens;
  for (const auto& s : back.sessions) tokens.push_back(s["token"]);
  // Idle sessions come back: the idle rule applies at their next request.
  EXPECT_EQ(tokens, (std::vector<std::string>{"live", "stale"}));
  EXPECT_EQ(back.applied_op_uuids, (std::deque<std::string>{"op-1", "op-2"}));
  // The stored revision 40 replaces the smaller 7 already in memory.
  EXPECT_EQ(back.revision, 40u);

  WifiState ahead = Fresh();
  ahead.revision = 90;
  // Here memory is at 90, above the stored 40, so 90 stays.
  RestoreStateFile(ahead, root, now);
  EXPECT_EQ(ahead.revision, 90u) << "the larger revision wins";
}

TEST_F(WifiStateFileTest, ReplacesAnExistingFileAndItsLooseMode) {
  WifiState st = Fresh();
  // An old state file and a leftover temporary file, both with loose modes, must not stop the save
  // or keep their modes.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "old";
  veldra::testing::MakeShared(file);
  std::ofstream(file.string() + ".tmp") << "leftover";
  veldra::testing::MakeShared(file.string() + ".tmp");
  ASSERT_TRUE(SaveStateFile(st, root));
  veldra::testing::ExpectOwnerOnly(file);
  // A fresh state is at revision 1, showing the old contents were replaced.
  EXPECT_EQ(Json::parse(std::ifstream(file))["revision"], 1);
}

TEST_F(WifiStateFileTest, UnusableFilesChangeNothing) {
  // The first four contents are each unusable as a whole and must leave sessions, applied
  // identifiers and revision as they were. The last one is usable in part.
  const std::string contents[] = {"", "not json", "[1,2]",
                                  R"({"sessions":"x","applied_op_uuids":{},"revision":-3})",
                                  R"({"sessions":[{"token":"t","expire_le_ms":1.5e20},{"token":"u","expire_le_ms":"9"}],)"
                                  R"("applied_op_uuids":["a",1,null,"b"],"revision":2.5})"};
  for (const auto& text : contents) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    // Removing the sessions file leaves only the state file's contents to be read.
    std::filesystem::remove(sessions_file);
    WifiState st = Fresh();
    st.sessions = Json::array({Session("keep", "u1", kT0, kT0 + 1)});
    st.applied_op_uuids = {"mine"};
    RestoreStateFile(st, root, kT0);
    // For the partly usable file, its sessions array replaces the kept session even though both
    // entries are dropped: 1.5e20 and "9" are not integer expiries. Only the text identifiers "a"
    // and "b" survive.
    if (text.find("\"a\",1") != std::string::npos) {
      EXPECT_TRUE(st.sessions.empty()) << "sessions without an integer expiry are dropped";
      EXPECT_EQ(st.applied_op_uuids, (std::deque<std::string>{"a", "b"}));
    } else {
      EXPECT_EQ(st.sessions.size(), 1u) << text;
      EXPECT_EQ(st.applied_op_uuids.size(), 1u) << text;
    }
    // A revision that is negative or 2.5 is never taken, so it stays at 1.
    EXPECT_EQ(st.revision, 1u) << text;
  }
  // Missing file, and no data folder at all.
  std::filesystem::remove(file);
  WifiState st = Fresh();
  st.sessions = Json::array({Session("keep", "u1", kT0, kT0 + 1)});
  RestoreStateFile(st, root, kT0);
  // With no data root, restoring is a no-op and saving reports failure.
  RestoreStateFile(st, std::nullopt, kT0);
  EXPECT_EQ(st.sessions.size(), 1u);
  EXPECT_FALSE(SaveStateFile(st, std::nullopt));
}

TEST_F(WifiStateFileTest, FolderFollowsThePackageIdentifier) {
  WifiState st;
  // The identifier holds "..", a slash and a non-ASCII letter. The test expects the folder name
  // "__vasion", so the file stays inside VELDRA.
  st.identifiant_paquet = "../évasion";
  ASSERT_TRUE(SaveStateFile(st, root));
  EXPECT_TRUE(std::filesystem::exists(dir.path / "VELDRA" / "__vasion" / "wifi_state.json"));
}

// A full disk or a folder that cannot be made must not go unnoticed: the
// failure is reported, and the next change saves everything it missed. The
// data folder's parent is a regular file, which stops even root.
TEST(WifiStateFileFailure, IsReportedAndTheNextChangeSavesAgain) {
  TempDir dir;
  const std::filesystem::path root = dir.path / "donnees";
  const std::filesystem::path aside = dir.path / "de-cote";
  // The list is shared so the report callback, which holds its own copy of the pointer, and the
  // test both see the same list.
  auto reports = std::make_shared<std::vector<std::string>>();
  TestRuntime t([&](WifiConfig& c) {
    c.data_root = root;
    c.report_error = [reports](const std::string& line) { reports->push_back(line); };
  });
  std::uint16_t port = t.Start(Json::parse(R"({"identifiant_paquet":"com.veldra.ondivo","comptes":[
      {"id":"u1","identifiant":"awa","role":"gestionnaire","actif":true,"pin_hash_hex":"p"}]})"));
  auto login = [&] {
    return Post(port, "/api/wifi/login", Json{{"identifiant", "awa"}, {"pin_hash_hex", "p"}}).JsonBody()["token"];
  };
  auto reported = [&] {
    // Reports are read under the runtime lock, since they are appended while it is held.
    std::lock_guard<std::mutex> hold(t.rt->lock);  // reports are made under it
    return *reports;
  };
  const std::string first = login();
  ASSERT_EQ(first.size(), 64u);
  // A regular file where the data folder should be.
  std::filesystem::rename(root, aside);
  std::ofstream(root) << "not a folder";
  // The logout revokes the session and tries to save; the request still succeeds, and exactly one
  // report is made.
  ASSERT_EQ(Post(port, "/api/wifi/logout", std::string(), first).status, 200) << "the server carries on";
  ASSERT_EQ(reported().size(), 1u);
  const std::string line = reported().front();
  EXPECT_EQ(line.rfind("Sauvegarde de l'état Wi-Fi impossible (" + root.string(), 0), 0u) << line;
  EXPECT_NE(line.find("nouvel essai au prochain changement"), std::string::npos) << line;

  // With the folder back, the next login's save also writes the revocation that failed earlier. No
  // second report is added.
  std::filesystem::remove(root);
  std::filesystem::rename(aside, root);
  const std::string second = login();
  EXPECT_EQ(reported().size(), 1u);
  Json saved = Json::parse(std::ifstream(root / "VELDRA" / "com.veldra.ondivo" / "wifi_sessions.json"));
  ASSERT_EQ(saved["sessions"].size(), 2u);
  EXPECT_EQ(saved["sessions"][0]["token"], first);
  EXPECT_EQ(saved["sessions"][0]["revoquee"], true) << "the revocation whose save failed is saved with the next change";
  EXPECT_EQ(saved["sessions"][1]["token"], second);
}

TEST(WifiStateFileFailure, GoesToStandardErrorByDefault) {
  TempDir dir;
  std::ofstream(dir.path / "bloque") << "x";
  WifiState st;
  ::testing::internal::CaptureStderr();
  // Without a report callback the failure goes to standard error; here the data root is a regular
  // file.
  EXPECT_FALSE(SaveStateFile(st, dir.path / "bloque"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Sauvegarde de l'état Wi-Fi impossible (", 0), 0u) << err;
}

// Restarting the application: a new runtime over the same folder keeps the
// collaborator connected and forgets revoked and expired sessions.
TEST(WifiRestart, SessionsSurviveARestart) {
  // A snapshot with two accounts; awa logs in and writes, lea logs in and then logs out.
  TestRuntime first;
  Json snapshot = Json::parse(R"({"identifiant_paquet":"com.veldra.ondivo","comptes":[
      {"id":"u1","identifiant":"awa","role":"gestionnaire","actif":true,"pin_hash_hex":"p"},
      {"id":"u2","identifiant":"lea","role":"lecteur","actif":true,"pin_hash_hex":"q"}]})");
  std::uint16_t port = first.Start(snapshot);
  auto login = [&](const char* who, const char* pin) {
    return Post(port, "/api/wifi/login", Json{{"identifiant", who}, {"pin_hash_hex", pin}}).JsonBody()["token"].get<std::string>();
  };
  std::string awa = login("awa", "p");
  std::string lea = login("lea", "q");
  ASSERT_EQ(Post(port, "/api/wifi/mutate",
                 Json{{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", "r"}}}}, awa)
                .status,
            200);
  ASSERT_EQ(Post(port, "/api/wifi/logout", std::string(), lea).status, 200);
  std::uint64_t revision = ServerStatus(*first.rt)["revision"];

  // Same folder, new process state.
  first.rt.reset();
  first.Advance(60'000);
  first.Make();
  port = first.Start(snapshot);
  Json status = ServerStatus(*first.rt);
  // Only awa's session comes back, because lea's was revoked at logout. The revision is the stored
  // one, not the snapshot's.
  ASSERT_EQ(status["sessions"].size(), 1u);
  EXPECT_EQ(status["sessions"][0]["token"], awa);
  EXPECT_EQ(status["revision"], revision) << "the stored revision is taken over, not the snapshot's lower one";
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", awa).status, 200);
  // lea's token is now unknown rather than revoked, because revoked sessions are dropped on
  // restore.
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", lea).JsonBody()["erreur"], "Session inconnue ou expirée.");
  // The applied identifier is remembered: replaying the write does nothing.
  EXPECT_EQ(Post(port, "/api/wifi/mutate",
                 Json{{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", "r"}}}}, awa)
                .JsonBody()["idempotent"],
            true);
}

}  // namespace
}  // namespace veldra::wifi::testing
