// The collaborators' JSON routes, over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include "wifi/api.h"
#include "wifi/commands.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

// Builds one collaborator account. The salt is "sel-" plus the id, and the hash fields are plain
// tags the server compares as given; an empty mdp means the account has no password, which the
// salt and join routes report as a_mot_de_passe false.
Json Account(const char* id, const char* login, const char* role, bool actif, const char* pin,
             const char* mdp = "") {
  Json a = {{"id", id},   {"identifiant", login}, {"nom_complet", std::string("Nom ") + login},
            {"role", role}, {"actif", actif},       {"premier_acces", false},
            {"sel_hex", std::string("sel-") + id}, {"pin_hash_hex", pin}, {"mot_de_passe_hash_hex", mdp},
            {"telephone", "+221 77 000 00 00"}};
  return a;
}

// Expiry is in milliseconds on the test clock, which starts at kT0.
Json Invitation(const char* code, const char* statut, std::int64_t expire, const char* compte, const char* login) {
  return {{"code", code}, {"statut", statut}, {"expire_le_ms", expire},
          {"collaborateur_id", compte}, {"identifiant", login}};
}

// The owner's snapshot behind most tests. Its accounts cover an active one with a password, a
// reader without one, a revoked one, one on first access and one with no role key. Each invitation
// stands for one join outcome, including one that expired a millisecond before kT0 and one that
// expires exactly at kT0. The ventes records carry versions 3 and 7 and one non-integer version.
Json FarmSnapshot() {
  Json nouveau = Account("u-nv", "nouveau", "operateur", true, "pin-nv");
  nouveau["premier_acces"] = true;
  nouveau["sel_hex"] = "00";
  Json sans_role = Account("u-sr", "sansrole", "", true, "pin-sr");
  // erase removes the role key instead of leaving it empty, so the server sees no role text at
  // all.
  sans_role.erase("role");
  return {
      {"app_nom", "VELDRA Ondivo"},
      {"app_version", "1.0.1"},
      {"identifiant_paquet", "com.veldra.ondivo"},
      {"structure", {{"nomOrganisme", "Ferme du Lac"}, {"pays", "SN"}}},
      {"comptes",
       {Account("u-owner", "patron", "proprietaire", true, "pin-owner", "mdp-owner"),
        Account("u-awa", "Awa", "operateur", true, "pin-awa", "mdp-awa"),
        Account("u-lea", "lea", "lecteur", true, "pin-lea"),
        Account("u-gest", "gest", "gestionnaire", true, "pin-gest", "mdp-gest"),
        Account("u-koffi", "koffi", "operateur", false, "pin-koffi"), nouveau, sans_role}},
      {"invitations",
       {Invitation("111111", "active", kT0 + 900000, "u-awa", "awa"),
        Invitation("222222", "consommee", kT0 + 900000, "u-awa", "awa"),
        Invitation("333333", "active", kT0 - 1, "u-awa", "awa"),
        Invitation("444444", "active", kT0 + 900000, "u-ghost", "ghost"),
        Invitation("555555", "active", kT0 + 900000, "u-koffi", "koffi"),
        Invitation("666666", "reservee", kT0 + 900000, "", "NOUVEAU"),
        Invitation("777777", "active", kT0, "u-lea", "lea")}},
      {"tables",
       {{"ventes",
         {{{"id", "v3"}, {"client", "Awa"}, {"version_enregistrement", 3}, {"cree_le", "2026-01-01T00:00:00.000Z"}},
          {{"id", "v7"}, {"version_enregistrement", 7}},
          {{"id", "vx"}, {"version_enregistrement", "abc"}}}},
        {"etangs", Json::array()},
        {"aliments", Json::array()},
        {"partenaires", Json::array()},
        {"caisse", Json::array()}}},
      {"tombstones", {{{"table", "ventes"}, {"id", "v9"}, {"deleted_at", "2026-01-02T00:00:00.000Z"}, {"deleted_by", "patron"}}}},
  };
}

// The shape every refusal reply takes in these tests.
Json Refusal(const char* message) { return {{"ok", false}, {"erreur", message}}; }

class WifiApi : public ::testing::Test {
 protected:
  // Each test gets its own runtime, started with FarmSnapshot on the returned port.
  void SetUp() override { port = t.Start(FarmSnapshot()); }

  // Returns an empty token when the reply has none, after the status expectation has already
  // failed.
  std::string Login(const std::string& login, const std::string& pin, const std::string& mdp = "") {
    HttpReply r = Post(port, "/api/wifi/login",
                       Json{{"identifiant", login}, {"pin_hash_hex", pin}, {"mot_de_passe_hash_hex", mdp}});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.JsonBody().value("token", "");
  }

  // Always writes to ventes. Members of extra such as base_version or force are copied over the
  // body, so they could also replace the defaults.
  Json Upsert(const std::string& token, const std::string& op, const Json& record, const Json& extra = Json::object(),
              int expected_status = 200) {
    Json body = {{"op_uuid", op}, {"type", "upsert"}, {"table", "ventes"}, {"record", record}};
    for (auto& [k, v] : extra.items()) body[k] = v;
    HttpReply r = Post(port, "/api/wifi/mutate", body, token);
    EXPECT_EQ(r.status, expected_status) << r.body;
    return r.JsonBody();
  }

  // Takes the runtime lock as the owner's pull does. A pull hands over the pending changes, so a
  // second pull with no new activity shows them empty or null.
  Json Pull() {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    PullReport report = TakePullReport(t.rt->state, t.Now(), {t.rt->config.data_root, t.rt->config.report_error});
    EXPECT_TRUE(report.ok) << report.error;
    return Json::parse(report.text);
  }

  TestRuntime t;
  std::uint16_t port = 0;
};

TEST_F(WifiApi, InfoIdentifiesTheMasterDevice) {
  HttpReply r = Get(port, "/api/wifi/info");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=utf-8");
  // Compared as raw text, so the member order of the info reply is fixed too.
  EXPECT_EQ(r.body, R"({"mode_principal":true,"app_nom":"VELDRA Ondivo","app_version":"1.0.1",)"
                    R"("structure_nom":"Ferme du Lac","revision":2})");
}

// With a snapshot that is not an object, info falls back to default names and the build's version.
TEST(WifiApiInfo, DefaultsBeforeAnySnapshot) {
  TestRuntime t;
  std::uint16_t port = t.Start(Json("not an object"));
  EXPECT_EQ(Get(port, "/api/wifi/info").JsonBody(),
            (Json{{"mode_principal", true}, {"app_nom", "VELDRA"}, {"app_version", VELDRA_VERSION},
                  {"structure_nom", "Mon Entreprise"}, {"revision", 2}}));
}

// Identifiants are matched after URL decoding and trimming, ignoring case: "%20AWA+" finds the
// operator account. Other query parameters are ignored, a parameter with another name is never
// read, and a revoked account answers 403 instead of giving its salt.
TEST_F(WifiApi, SaltAnswersByIdentifiant) {
  struct Case {
    std::string query;
    int status;
    Json body;
  };
  const Case cases[] = {
      {"identifiant=awa", 200, {{"ok", true}, {"sel_hex", "sel-u-awa"}, {"a_mot_de_passe", true}, {"premier_acces", false}}},
      {"x=1&identifiant=%20AWA+", 200, {{"ok", true}, {"sel_hex", "sel-u-awa"}, {"a_mot_de_passe", true}, {"premier_acces", false}}},
      {"identifiant=lea", 200, {{"ok", true}, {"sel_hex", "sel-u-lea"}, {"a_mot_de_passe", false}, {"premier_acces", false}}},
      {"identifiant=nouveau", 200, {{"ok", true}, {"sel_hex", "00"}, {"a_mot_de_passe", false}, {"premier_acces", true}}},
      {"identifiant=koffi", 403, Refusal("Ce compte a été révoqué par le Propriétaire.")},
      {"identifiant=inconnu", 404, Refusal("Identifiant collaborateur introuvable sur l'appareil maître.")},
      {"identifiants=awa", 404, Refusal("Identifiant collaborateur introuvable sur l'appareil maître.")},
      {"", 404, Refusal("Identifiant collaborateur introuvable sur l'appareil maître.")},
  };
  for (const auto& c : cases) {
    HttpReply r = Get(port, "/api/wifi/salt?" + c.query);
    EXPECT_EQ(r.status, c.status) << c.query;
    EXPECT_EQ(r.JsonBody(), c.body) << c.query;
  }
}

TEST_F(WifiApi, JoinChecksTheInvitationCode) {
  struct Case {
    const char* code;
    int status;
    Json body;
  };
  const Case cases[] = {
      {"000000", 404, Refusal("Code d'invitation introuvable sur l'appareil maître.")},
      {"222222", 400, Refusal("Cette invitation a déjà été utilisée.")},
      {"333333", 400, Refusal("Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.")},
      {"444444", 404, Refusal("Compte collaborateur associé introuvable.")},
      {"555555", 403, Refusal("Ce compte collaborateur a été révoqué.")},
      {" 111111 ", 200,
       {{"ok", true}, {"identifiant", "Awa"}, {"nom_complet", "Nom Awa"}, {"role", "operateur"},
        {"premier_acces", false}, {"a_mot_de_passe", true}, {"sel_hex", "sel-u-awa"}}},
      {"666666", 200,
       {{"ok", true}, {"identifiant", "nouveau"}, {"nom_complet", "Nom nouveau"}, {"role", "operateur"},
        {"premier_acces", true}, {"a_mot_de_passe", false}, {"sel_hex", "00"}}},
      {"777777", 200,  // expires exactly now: still valid
       {{"ok", true}, {"identifiant", "lea"}, {"nom_complet", "Nom lea"}, {"role", "lecteur"},
        {"premier_acces", false}, {"a_mot_de_passe", false}, {"sel_hex", "sel-u-lea"}}},
  };
  for (const auto& c : cases) {
    HttpReply r = Post(port, "/api/wifi/rejoindre", Json{{"code", c.code}, {"device_label", "Tel"}});
    EXPECT_EQ(r.status, c.status) << c.code;
    EXPECT_EQ(r.JsonBody(), c.body) << c.code;
  }
  // Joining changes statuses the owner must learn about: the expired code becomes expiree and the
  // used one reservee, while refusing the revoked account's code leaves it active.
  Json report = Pull();
  ASSERT_TRUE(report["invitations_maj"].is_array());
  std::map<std::string, std::string> statut;
  for (const auto& inv : report["invitations_maj"]) statut[inv["code"]] = inv["statut"];
  EXPECT_EQ(statut["333333"], "expiree");
  EXPECT_EQ(statut["111111"], "reservee");
  EXPECT_EQ(statut["222222"], "consommee");
  EXPECT_EQ(statut["555555"], "active");
  EXPECT_TRUE(Pull()["invitations_maj"].is_null()) << "flag cleared by the pull";
}

// The invitation names its account by id or by identifiant; the first
// account in the list that matches either way decides.
TEST(WifiApiJoin, FirstAccountMatchingEitherWayDecides) {
  // The invitation's id points at the second, active account, but its identifiant matches the
  // first account's when case is ignored. That first account comes earlier in the list and is
  // revoked, so the join is refused.
  TestRuntime t;
  Json snapshot = {
      {"comptes", {Account("u-a", "Bob", "operateur", false, "p"), Account("u-b", "carl", "operateur", true, "p")}},
      {"invitations", {Invitation("123456", "active", kT0 + 900000, "u-b", "BOB")}}};
  std::uint16_t port = t.Start(snapshot);
  HttpReply r = Post(port, "/api/wifi/rejoindre", Json{{"code", "123456"}});
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.JsonBody(), Refusal("Ce compte collaborateur a été révoqué."));
}

// These cases show the order of the checks: unknown identifiant, then revocation, then the PIN
// before the password (a wrong PIN with the right password reports the PIN), then a missing
// password on an account that has one. A first access that sends a new salt and PIN but no new
// password is refused with 400.
TEST_F(WifiApi, LoginRefusals) {
  struct Case {
    Json body;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{{"identifiant", "inconnu"}, {"pin_hash_hex", "x"}}, 401, "Identifiant introuvable sur l'appareil maître."},
      {{{"identifiant", "koffi"}, {"pin_hash_hex", "pin-koffi"}}, 403,
       "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "pin-lea"}, {"mot_de_passe_hash_hex", "mdp-awa"}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "awa"}, {"pin_hash_hex", ""}, {"mot_de_passe_hash_hex", "mdp-awa"}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "pin-awa"}, {"mot_de_passe_hash_hex", "mdp-aw"}}, 401, "Mot de passe incorrect."},
      {{{"identifiant", "awa"}, {"pin_hash_hex", "pin-awa"}}, 401, "Mot de passe incorrect."},
      {{{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-nv"}, {"nouveau_sel_hex", "11"}, {"nouveau_pin_hash_hex", "p2"}},
       400,
       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN à 6 "
       "chiffres."},
  };
  for (const auto& c : cases) {
    // Advancing the test clock a minute before each attempt keeps the per-address failure count
    // from refusing later cases.
    t.Advance(kMinuteMs);  // more failures than one address may make in a minute
    HttpReply r = Post(port, "/api/wifi/login", c.body);
    EXPECT_EQ(r.status, c.status) << c.body.dump();
    EXPECT_EQ(r.JsonBody(), Refusal(c.message)) << c.body.dump();
  }
  // A body that is not JSON reaches the checks as an empty object.
  t.Advance(kMinuteMs);
  // A form-encoded body; the identifiant inside it is never seen.
  HttpReply r = Post(port, "/api/wifi/login", std::string("identifiant=awa"));
  EXPECT_EQ(r.JsonBody(), Refusal("Identifiant introuvable sur l'appareil maître."));
  Json report = Pull();
  // Neither this first access nor any other refused login leaves a trace for the owner.
  EXPECT_TRUE(report["comptes_maj"].is_null()) << "refused first access leaves the account alone";
  EXPECT_TRUE(report["sessions"].empty());
}

// Login trims the identifiant and ignores its case, consumes the invitation code sent with it and
// shortens the device label: 79 x's followed by two é come back with one é, so the cut falls
// between characters.
TEST_F(WifiApi, LoginOpensASession) {
  t.Advance(1234);
  HttpReply r = Post(port, "/api/wifi/login",
                     Json{{"identifiant", "  AWA "}, {"pin_hash_hex", "pin-awa"}, {"mot_de_passe_hash_hex", "mdp-awa"},
                          {"code_invite", " 111111 "}, {"device_label", std::string(79, 'x') + "éé"}});
  ASSERT_EQ(r.status, 200) << r.body;
  Json body = r.JsonBody();
  std::string token = body["token"];
  // The token is 64 lowercase hexadecimal characters.
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The account in the reply is the stored one without its salt and hash fields.
  Json expected_account = Account("u-awa", "Awa", "operateur", true, "", "");
  for (const char* k : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"}) expected_account.erase(k);
  EXPECT_EQ(body["compte"], expected_account);
  EXPECT_EQ(body["structure"], FarmSnapshot()["structure"]);
  EXPECT_EQ(body["revision"], 2);

  Json report = Pull();
  ASSERT_EQ(report["sessions"].size(), 1u);
  Json session = report["sessions"][0];
  // Creation and last activity both take the login time, kT0 + 1234; expiry is 86 400 000 ms, one
  // day, later.
  const std::int64_t at = kT0 + 1234;
  EXPECT_EQ(session, (Json{{"token", token}, {"compte_id", "u-awa"}, {"identifiant", "Awa"}, {"nom_complet", "Nom Awa"},
                           {"role", "operateur"}, {"device_label", std::string(79, 'x') + "é"}, {"cree_le_ms", at},
                           {"derniere_activite_ms", at}, {"expire_le_ms", at + 86400000}, {"revoquee", false}}));
  ASSERT_TRUE(report["invitations_maj"].is_array());
  EXPECT_EQ(report["invitations_maj"][0]["statut"], "consommee");

  // An account without a password logs in with its PIN alone; without a
  // role text the session says "operateur".
  HttpReply lea = Post(port, "/api/wifi/login", Json{{"identifiant", "lea"}, {"pin_hash_hex", "pin-lea"}});
  EXPECT_EQ(lea.status, 200);
  HttpReply sr = Post(port, "/api/wifi/login", Json{{"identifiant", "sansrole"}, {"pin_hash_hex", "pin-sr"}});
  EXPECT_EQ(sr.status, 200);
  // A pull does not clear sessions: the report lists all three, in login order.
  report = Pull();
  ASSERT_EQ(report["sessions"].size(), 3u);
  // The reader sent no device label, so the default label is stored.
  EXPECT_EQ(report["sessions"][1]["device_label"], "Appareil collaborateur");
  EXPECT_EQ(report["sessions"][2]["role"], "operateur");
  // No invitation changed since the previous pull.
  EXPECT_TRUE(report["invitations_maj"].is_null());
}

// A first access that sends a new salt, PIN hash and password hash succeeds. The new values are
// queued for the owner in comptes_maj, and the reply's account drops premier_acces and every hash.
TEST_F(WifiApi, FirstAccessReplacesTheCredentials) {
  HttpReply r = Post(port, "/api/wifi/login",
                     Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-nv"}, {"nouveau_sel_hex", "5a5a"},
                          {"nouveau_pin_hash_hex", "pin-2"}, {"nouveau_mdp_hash_hex", "mdp-2"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.JsonBody()["compte"]["premier_acces"], false);
  EXPECT_FALSE(r.JsonBody()["compte"].contains("pin_hash_hex"));

  Json report = Pull();
  ASSERT_TRUE(report["comptes_maj"].is_array());
  Json updated;
  for (const auto& a : report["comptes_maj"]) {
    if (a["id"] == "u-nv") updated = a;
  }
  EXPECT_EQ(updated["sel_hex"], "5a5a");
  EXPECT_EQ(updated["pin_hash_hex"], "pin-2");
  EXPECT_EQ(updated["mot_de_passe_hash_hex"], "mdp-2");
  EXPECT_EQ(updated["premier_acces"], false);

  // The old PIN no longer opens; the new pair does.
  EXPECT_EQ(Post(port, "/api/wifi/login", Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-nv"}}).status, 401);
  EXPECT_EQ(Post(port, "/api/wifi/login",
                 Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-2"}, {"mot_de_passe_hash_hex", "mdp-2"}})
                .status,
            200);
}

// An account changed by the server keeps its new credentials through a fresh snapshot from the
// owner until a pull has handed the change over.
TEST_F(WifiApi, ServerChangedAccountsSurviveSnapshotsUntilPulled) {
  ASSERT_EQ(Post(port, "/api/wifi/login",
                 Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-nv"}, {"nouveau_sel_hex", "5a"},
                      {"nouveau_pin_hash_hex", "pin-2"}, {"nouveau_mdp_hash_hex", "mdp-2"}})
                .status,
            200);
  StartServer(*t.rt, port, FarmSnapshot().dump());  // running: only applies the snapshot
  // Logs in with the credentials set by the first access.
  auto login_new = [&] {
    return Post(port, "/api/wifi/login",
                Json{{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-2"}, {"mot_de_passe_hash_hex", "mdp-2"}})
        .status;
  };
  EXPECT_EQ(login_new(), 200) << "the owner's older accounts must not overwrite the change";
  // Handing the change over in a pull ends the server's hold on the account.
  Pull();
  StartServer(*t.rt, port, FarmSnapshot().dump());
  EXPECT_EQ(login_new(), 401) << "after the pull the owner's list is authoritative again";
}

TEST_F(WifiApi, SnapshotNeedsAValidSession) {
  HttpReply none = Get(port, "/api/wifi/snapshot");
  EXPECT_EQ(none.status, 401);
  EXPECT_EQ(none.JsonBody(), Refusal("Jeton de session manquant."));
  // A well-formed but unknown token gets a different refusal from a missing one.
  HttpReply unknown = Get(port, "/api/wifi/snapshot", std::string(64, 'a'));
  EXPECT_EQ(unknown.JsonBody(), Refusal("Session inconnue ou expirée."));

  std::string token = Login("awa", "pin-awa", "mdp-awa");
  // The reply carries ok, the revision, the structure, the caller's own account without its salt,
  // and the tables and tombstones as the snapshot had them.
  HttpReply r = Get(port, "/api/wifi/snapshot", token);
  ASSERT_EQ(r.status, 200);
  Json body = r.JsonBody();
  Json snapshot = FarmSnapshot();
  EXPECT_EQ(body["ok"], true);
  EXPECT_EQ(body["revision"], 2);
  EXPECT_EQ(body["structure"], snapshot["structure"]);
  EXPECT_EQ(body["compte"]["id"], "u-awa");
  EXPECT_FALSE(body["compte"].contains("sel_hex"));
  EXPECT_EQ(body["tables"], snapshot["tables"]);
  EXPECT_EQ(body["tombstones"], snapshot["tombstones"]);
  // Member order of records is kept as received.
  EXPECT_NE(r.body.find(R"({"id":"v3","client":"Awa","version_enregistrement":3,)"), std::string::npos);
}

// The large parts of the answer are made once per change and shared by every
// reader, not made again (under the state lock) for each.
TEST_F(WifiApi, SnapshotReadersShareOneTextPerRevision) {
  std::string token = Login("gest", "pin-gest", "mdp-gest");
  // Calls the route handler directly under the runtime lock, as the server would, so the Response
  // and its shared pieces can be inspected.
  auto read = [&] {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    ApiContext ctx{t.rt->state, t.Now(), t.rt->config.data_root};
    Request req;
    req.token = token;
    return HandleApi(ctx, ApiRoute::kSnapshot, req);
  };
  Response first = read();
  Response second = read();
  ASSERT_EQ(first.shared.size(), second.shared.size());
  // At least three pieces are expected: structure, tables and tombstones.
  ASSERT_GE(first.shared.size(), 3u);
  std::size_t shared_texts = 0;
  // Counts the positions where both responses hold equal shared pieces.
  for (std::size_t i = 0; i < first.shared.size(); ++i) shared_texts += first.shared[i] == second.shared[i];
  EXPECT_GE(shared_texts, 3u) << "structure, tables and tombstones are the same texts for both readers";
  EXPECT_EQ(first.WholeBody(), second.WholeBody());
  EXPECT_EQ(Json::parse(first.WholeBody())["tables"], FarmSnapshot()["tables"]);

  // The upsert raises the revision to 3 and changes v7, so the next read must build a new tables
  // text.
  Upsert(token, "op-share", {{"id", "v7"}});
  Response third = read();
  EXPECT_NE(Json::parse(third.WholeBody())["tables"], Json::parse(first.WholeBody())["tables"]);
  EXPECT_EQ(Json::parse(third.WholeBody())["revision"], 3);
}

TEST_F(WifiApi, UpsertVersionRules) {
  std::string token = Login("gest", "pin-gest", "mdp-gest");
  struct Case {
    const char* name;
    Json record;
    Json extra;
    int status;
    Json version;  // stored version, or null for a conflict
  };
  // On v3, stored at 3: base 3 gives 4; base 3 again is behind 4 and conflicts; forced with base 2
  // gives 5. On v7, stored at 7: no base gives 8; base 20 gives 21; a negative base counts for
  // nothing, giving 22; the largest base stays at UINT64_MAX instead of wrapping, and base 22 then
  // conflicts. A new record starts at 1 whatever was sent, and vx's non-integer version counts as
  // 1, giving 2.
  const Case cases[] = {
      {"base equal to current", {{"id", "v3"}, {"client", "B"}}, {{"base_version", 3}}, 200, 4},
      {"base behind current", {{"id", "v3"}, {"client", "C"}}, {{"base_version", 3}}, 409, nullptr},
      {"forced despite base behind", {{"id", "v3"}, {"client", "D"}}, {{"base_version", 2}, {"force", true}}, 200, 5},
      {"no base on version 7", {{"id", "v7"}}, Json::object(), 200, 8},
      {"new record whatever was sent", {{"id", "v-new"}, {"version_enregistrement", 42}}, {{"base_version", 9}}, 200, 1},
      {"existing version not an integer counts as 1", {{"id", "vx"}}, {{"base_version", 1}}, 200, 2},
      {"base ahead of current", {{"id", "v7"}}, {{"base_version", 20}}, 200, 21},
      {"negative base ignored", {{"id", "v7"}}, {{"base_version", -5}}, 200, 22},
      {"base at the largest integer", {{"id", "v7"}}, {{"base_version", UINT64_MAX}}, 200, UINT64_MAX},
      {"and a stale base is still refused there", {{"id", "v7"}}, {{"base_version", 22}}, 409, nullptr},
  };
  // A new op_uuid each time, so no write is mistaken for a repeat.
  int op = 0;
  for (const auto& c : cases) {
    // Case k is written at kT0 + 1000·k, so the forced write on v3 lands at kT0 + 3000 and the new
    // record at kT0 + 5000, as checked below.
    t.Advance(1000);
    Json reply = Upsert(token, "op-" + std::to_string(++op), c.record, c.extra, c.status);
    // The last conflict is on v7, whose current version is the largest integer, not on v3.
    if (c.status == 409 && std::string(c.name).starts_with("and a stale")) {
      EXPECT_EQ(reply["current"]["version_enregistrement"], UINT64_MAX) << c.name;
      continue;
    }
    // The only other conflict follows the first case, so the current v3 holds client B at version
    // 4.
    if (c.status == 409) {
      EXPECT_EQ(reply["conflit"], true) << c.name;
      EXPECT_EQ(reply["erreur"], "Conflit de version : cette fiche a été modifiée ailleurs.") << c.name;
      EXPECT_EQ(reply["current"]["client"], "B") << c.name;
      EXPECT_EQ(reply["current"]["version_enregistrement"], 4) << c.name;
      continue;
    }
    EXPECT_EQ(reply["ok"], true) << c.name;
    EXPECT_EQ(reply["record"]["version_enregistrement"], c.version) << c.name;
    EXPECT_EQ(reply["record"]["op_uuid"], "op-" + std::to_string(op)) << c.name;
    // modifie_le comes from the server's clock, and est_formation is set to false on each applied
    // write.
    EXPECT_EQ(reply["record"]["modifie_le"], IsoUtcMs(t.Now())) << c.name;
    EXPECT_EQ(reply["record"]["est_formation"], false) << c.name;
  }
  // Creation time: kept from the stored record, else the time of the write.
  Json tables = Get(port, "/api/wifi/snapshot", token).JsonBody()["tables"];
  for (const auto& rec : tables["ventes"]) {
    if (rec["id"] == "v3") {
      EXPECT_EQ(rec["cree_le"], "2026-01-01T00:00:00.000Z");
      EXPECT_EQ(rec["client"], "D");
      // Members keep their order; new ones follow.
      EXPECT_EQ(rec.dump(), Json::parse(R"({"id":"v3","client":"D","version_enregistrement":5,"op_uuid":"op-3",)"
                                        R"("cree_le":"2026-01-01T00:00:00.000Z","modifie_le":")" +
                                        IsoUtcMs(kT0 + 3000) + R"(","est_formation":false})")
                                .dump());
    }
    // v-new had no stored record, so its creation time is that of its own write, the fifth.
    if (rec["id"] == "v-new") {
      EXPECT_EQ(rec["cree_le"], IsoUtcMs(kT0 + 5000));
    }
  }
  // Eight applied writes, each raising the revision once; the conflicts none.
  EXPECT_EQ(Get(port, "/api/wifi/info").JsonBody()["revision"], 2 + 8);
}

// Rights are checked before parameters: a reader with an empty body is refused as a reader, and an
// operator's delete is refused before the record is looked up. The account without role text is
// refused writes as a reader, even though its session reports operateur.
TEST_F(WifiApi, MutateRefusals) {
  std::string lecteur = Login("lea", "pin-lea");
  std::string operateur = Login("awa", "pin-awa", "mdp-awa");
  std::string sans_role = Login("sansrole", "pin-sr");
  struct Case {
    const char* name;
    std::string token;
    Json body;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"reader refused before any check", lecteur, Json::object(), 403, "Rôle Lecteur : accès strictement en lecture seule."},
      {"no role text reads only", sans_role, {{"op_uuid", "a"}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", "z"}}}},
       403, "Rôle Lecteur : accès strictement en lecture seule."},
      {"operator delete of a missing record", operateur, {{"type", "delete"}, {"table", "ventes"}, {"id", "nope"}}, 403,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {"no table", operateur, {{"op_uuid", "a"}, {"type", "upsert"}}, 400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {"no op_uuid", operateur, {{"table", "ventes"}, {"type", "upsert"}}, 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {"record not an object", operateur, {{"op_uuid", "a"}, {"type", "upsert"}, {"table", "ventes"}, {"record", "x"}}, 400,
       "Enregistrement manquant."},
      {"record without id", operateur, {{"op_uuid", "a"}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", 5}}}},
       400, "Identifiant d'enregistrement manquant."},
      {"unknown type", operateur, {{"op_uuid", "a"}, {"type", "patch"}, {"table", "ventes"}}, 400, "Type de mutation inconnu."},
      {"no token", "", {{"op_uuid", "a"}}, 401, "Jeton de session manquant."},
  };
  for (const auto& c : cases) {
    HttpReply r = Post(port, "/api/wifi/mutate", c.body, c.token);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.JsonBody(), Refusal(c.message)) << c.name;
  }
  std::string gest = Login("gest", "pin-gest", "mdp-gest");
  // The manager passes the rights check, so the missing id is what gets reported.
  HttpReply r = Post(port, "/api/wifi/mutate", Json{{"op_uuid", "d1"}, {"type", "delete"}, {"table", "ventes"}}, gest);
  EXPECT_EQ(r.JsonBody(), Refusal("Identifiant à supprimer manquant."));
  EXPECT_TRUE(Pull()["mutations"].empty()) << "refusals queue nothing";
}

TEST_F(WifiApi, RepeatedOperationIsAppliedOnce) {
  std::string token = Login("awa", "pin-awa", "mdp-awa");
  // v7 goes from 7 to 8 and the revision from 2 to 3.
  Json first = Upsert(token, "op-same", {{"id", "v7"}, {"poids", 10}});
  EXPECT_EQ(first["record"]["version_enregistrement"], 8);
  HttpReply again = Post(port, "/api/wifi/mutate",
                         Json{{"op_uuid", "op-same"}, {"type", "upsert"}, {"table", "ventes"}, {"record", {{"id", "v7"}}}},
                         token);
  EXPECT_EQ(again.status, 200);
  // The repeat is answered without being applied: the revision is still 3, and only one mutation
  // is queued, tagged with the account's identifiant.
  EXPECT_EQ(again.JsonBody(), (Json{{"ok", true}, {"idempotent", true}, {"revision", 3}}));
  Json report = Pull();
  ASSERT_EQ(report["mutations"].size(), 1u);
  EXPECT_EQ(report["mutations"][0],
            (Json{{"op_uuid", "op-same"}, {"type", "upsert"}, {"table", "ventes"}, {"record", first["record"]},
                  {"utilisateur", "Awa"}}));
  EXPECT_TRUE(Pull()["mutations"].empty()) << "the queue is handed over once";
}

TEST_F(WifiApi, DeleteLeavesATombstoneThatRecreationRemoves) {
  std::string token = Login("gest", "pin-gest", "mdp-gest");
  t.Advance(500);
  // Deleting v3 at kT0 + 500 raises the revision to 3 and appends a tombstone after the one the
  // snapshot had, naming the deleting identifiant.
  HttpReply del = Post(port, "/api/wifi/mutate",
                       Json{{"op_uuid", "d-1"}, {"type", "delete"}, {"table", "ventes"}, {"id", "v3"}}, token);
  ASSERT_EQ(del.status, 200);
  EXPECT_EQ(del.JsonBody(), (Json{{"ok", true}, {"revision", 3}}));
  Json snap = Get(port, "/api/wifi/snapshot", token).JsonBody();
  for (const auto& rec : snap["tables"]["ventes"]) EXPECT_NE(rec["id"], "v3");
  ASSERT_EQ(snap["tombstones"].size(), 2u);
  EXPECT_EQ(snap["tombstones"][1], (Json{{"table", "ventes"}, {"id", "v3"}, {"deleted_at", IsoUtcMs(kT0 + 500)},
                                         {"deleted_by", "gest"}}));

  // Writing v3 again removes its tombstone, and the record starts over at version 1 since no
  // stored record remains.
  Upsert(token, "u-1", {{"id", "v3"}, {"client", "Retour"}});
  snap = Get(port, "/api/wifi/snapshot", token).JsonBody();
  ASSERT_EQ(snap["tombstones"].size(), 1u);
  EXPECT_EQ(snap["tombstones"][0]["id"], "v9");
  Json report = Pull();
  // Both writes are queued in the order they were applied.
  ASSERT_EQ(report["mutations"].size(), 2u);
  EXPECT_EQ(report["mutations"][0],
            (Json{{"op_uuid", "d-1"}, {"type", "delete"}, {"table", "ventes"}, {"id", "v3"}, {"utilisateur", "gest"}}));
  EXPECT_EQ(report["mutations"][1]["record"]["version_enregistrement"], 1);
}

TEST_F(WifiApi, DeleteInATableNamedWithANulTouchesOnlyThatTable) {
  std::string token = Login("gest", "pin-gest", "mdp-gest");
  HttpReply del = Post(port, "/api/wifi/mutate",
                       Json{{"op_uuid", "d-nul"}, {"type", "delete"}, {"table", std::string("ventes\0x", 8)}, {"id", "v3"}},
                       token);
  // The 8-byte name made of "ventes", a NUL and "x" is a table of its own. The delete succeeds,
  // and because the name is not cut at the NUL, the real ventes stays as the snapshot had it.
  ASSERT_EQ(del.status, 200) << del.body;
  Json ventes = Get(port, "/api/wifi/snapshot", token).JsonBody()["tables"]["ventes"];
  EXPECT_EQ(ventes, FarmSnapshot()["tables"]["ventes"]);
}

// A snapshot the owner made before pulling gets the queued writes replayed on top of it, so
// collaborators keep seeing their own changes.
TEST_F(WifiApi, QueuedWritesAreReplayedOntoNewSnapshots) {
  std::string token = Login("gest", "pin-gest", "mdp-gest");
  // w-1 updates v3, w-2 deletes v7 and w-3 creates a table the snapshot lacks.
  Upsert(token, "w-1", {{"id", "v3"}, {"client", "Collab"}}, {{"base_version", 3}});
  Post(port, "/api/wifi/mutate", Json{{"op_uuid", "w-2"}, {"type", "delete"}, {"table", "ventes"}, {"id", "v7"}}, token);
  Post(port, "/api/wifi/mutate",
       Json{{"op_uuid", "w-3"}, {"type", "upsert"}, {"table", "caisse_nouvelle"}, {"record", {{"id", "c1"}}}}, token);

  // The owner pushes a snapshot made before it pulled: the writes stay visible.
  Json cmd = FarmSnapshot();
  {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    ApplySnapshot(t.rt->state, cmd);
  }
  Json tables = Get(port, "/api/wifi/snapshot", token).JsonBody()["tables"];
  std::map<std::string, Json> ventes;
  for (const auto& r : tables["ventes"]) ventes[r["id"]] = r;
  EXPECT_EQ(ventes["v3"]["client"], "Collab");
  EXPECT_FALSE(ventes.count("v7"));
  ASSERT_TRUE(tables["caisse_nouvelle"].is_array());
  EXPECT_EQ(tables["caisse_nouvelle"][0]["id"], "c1");

  // Once pulled, the owner's snapshot alone decides.
  Pull();
  {
    std::lock_guard<std::mutex> hold(t.rt->lock);
    ApplySnapshot(t.rt->state, cmd);
  }
  tables = Get(port, "/api/wifi/snapshot", token).JsonBody()["tables"];
  // The first ventes record is v3 again, with the owner's client.
  EXPECT_EQ(tables["ventes"][0]["client"], "Awa");
  EXPECT_FALSE(tables.contains("caisse_nouvelle"));
}

TEST_F(WifiApi, LogoutRevokesWithoutValidating) {
  std::string token = Login("awa", "pin-awa", "mdp-awa");
  // Logging out with an unknown token still answers ok and leaves the real session working.
  EXPECT_EQ(Post(port, "/api/wifi/logout", std::string(""), "inconnu").JsonBody(), (Json{{"ok", true}}));
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", token).status, 200);
  // Logging out the real token revokes it, so later reads report revocation.
  EXPECT_EQ(Post(port, "/api/wifi/logout", std::string(""), token).JsonBody(), (Json{{"ok", true}}));
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", token).JsonBody(), Refusal("Session révoquée par le Propriétaire."));
}

TEST_F(WifiApi, SessionsEndWithRevocationSnapshotsAndTime) {
  std::string awa = Login("awa", "pin-awa", "mdp-awa");
  std::string gest = Login("gest", "pin-gest", "mdp-gest");
  std::string lea = Login("lea", "pin-lea");

  CommandTable commands;
  AddWifiCommands(commands, *t.rt);
  // The revocation command answers null and ends that one session.
  EXPECT_TRUE(commands.at("revoquer_session_wifi")(Json{{"token", awa}}).is_null());
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", awa).JsonBody(), Refusal("Session révoquée par le Propriétaire."));

  Json snapshot = FarmSnapshot();
  // Index 3 of comptes is the manager account; a snapshot marking it inactive ends its sessions.
  snapshot["comptes"][3]["actif"] = false;  // gest
  commands.at("maj_snapshot_wifi")(Json{{"snapshotJson", snapshot.dump()}});
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", gest).JsonBody(), Refusal("Session révoquée par le Propriétaire."));

  // 300 001 ms is one past five minutes of inactivity. The first read reports expiry, and the
  // session is then treated as revoked, as the second read shows.
  t.Advance(300'001);
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", lea).JsonBody(), Refusal("Session expirée après 5 minutes d'inactivité."));
  EXPECT_EQ(Get(port, "/api/wifi/snapshot", lea).JsonBody(), Refusal("Session révoquée par le Propriétaire."));
}

// The applied-identifier list, driven straight through the route handler:
// a thousand writes over sockets would only slow the suite down.
TEST(WifiApiOps, UpsertsKeepTheNewestThousandIdentifiersDeletesDoNotTrim) {
  // No socket and no lock: the handler works on this state directly.
  WifiState st;
  Json snap = FarmSnapshot();
  ApplySnapshot(st, snap);
  const std::optional<std::filesystem::path> no_file;
  // No data path is given, so nothing is written to disk.
  ApiContext ctx{st, kT0, no_file};
  std::string token;
  {
    Request login;
    login.body = Json{{"identifiant", "gest"}, {"pin_hash_hex", "pin-gest"}, {"mot_de_passe_hash_hex", "mdp-gest"}}.dump();
    // Logs in through the same handler to get a session token.
    token = Json::parse(HandleApi(ctx, ApiRoute::kLogin, login).body)["token"];
  }
  // Every write uses the same record id x; only the op_uuid changes.
  auto write = [&](const std::string& op, const char* type) {
    Request r;
    r.token = token;
    r.body = Json{{"op_uuid", op}, {"type", type}, {"table", "ventes"}, {"id", "x"}, {"record", {{"id", "x"}}}}.dump();
    return HandleApi(ctx, ApiRoute::kMutate, r).status;
  };
  for (int i = 1; i <= 1000; ++i) ASSERT_EQ(write("op-" + std::to_string(i), "upsert"), 200);
  EXPECT_EQ(st.applied_op_uuids.size(), 1000u);
  EXPECT_EQ(st.applied_op_uuids.front(), "op-1");
  // Once 1000 are held, the 1001st pushes out the oldest.
  ASSERT_EQ(write("op-1001", "upsert"), 200);
  EXPECT_EQ(st.applied_op_uuids.size(), 1000u);
  EXPECT_EQ(st.applied_op_uuids.front(), "op-2");
  // op-1 is no longer remembered, so it is applied again and appended, pushing out op-2.
  EXPECT_EQ(write("op-1", "upsert"), 200);  // forgotten: applied again
  EXPECT_EQ(st.applied_op_uuids.front(), "op-3");
  // Deletes append too but trim nothing, leaving 1005.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(write("del-" + std::to_string(i), "delete"), 200);
  EXPECT_EQ(st.applied_op_uuids.size(), 1005u);
  EXPECT_EQ(st.applied_op_uuids.back(), "del-4");
}

TEST(WifiApiBodies, DeeplyNestedBodiesCountAsEmpty) {
  // 100 000 nested arrays: the parser answers with an empty object instead of descending that
  // deep.
  std::string deep = "{\"record\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_TRUE(ParseBody(deep).empty());
  // Brackets inside a string are not nesting, so this body parses normally.
  EXPECT_FALSE(ParseBody(R"({"a":[[{"b":"[[[[["}]]})").empty());
  // Valid JSON that is not an object also counts as empty, as does text that is not JSON at all.
  EXPECT_TRUE(ParseBody("[1,2]").empty());
  EXPECT_TRUE(ParseBody("not json").empty());
}

}  // namespace
}  // namespace veldra::wifi::testing
