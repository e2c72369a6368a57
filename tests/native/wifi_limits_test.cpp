// Roles by allow-list and the limits on failed code and credential checks,
// through the route handler with the clock passed in.
#include <gtest/gtest.h>

#include "wifi/api.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

// Two active accounts: awa, an operator with a PIN hash and a password hash, and gest, a manager
// with a PIN hash only.
Json Accounts() {
  return Json::parse(R"([
    {"id":"u-awa","identifiant":"awa","role":"operateur","actif":true,"pin_hash_hex":"pin-awa","mot_de_passe_hash_hex":"mdp-awa"},
    {"id":"u-gest","identifiant":"gest","role":"gestionnaire","actif":true,"pin_hash_hex":"pin-gest"}
  ])");
}

// The routes driven directly, each request from the address given.
struct Direct {
  // The state the routes read and change; it persists across the calls made on one Direct.
  WifiState st;
  // Left empty, so the context is given no state file path.
  std::optional<std::filesystem::path> no_file;
  // The clock each call sees; tests step it forward to cross the limit windows.
  std::int64_t now = kT0;

  // Loads the accounts and one active invitation code, 123456, for u-awa.
  Direct() {
    ApplySnapshot(st, Json{{"comptes", Accounts()},
                           {"invitations", Json::array({{{"code", "123456"}, {"statut", "active"},
                                                         {"collaborateur_id", "u-awa"}}})}});
  }
  // A new context is built on every call, so a changed now takes effect on the very next request.
  Response Call(ApiRoute route, const Json& body, const std::string& peer, const std::string& token = "",
                const std::string& query = "") {
    ApiContext ctx{st, now, no_file};
    Request r;
    r.body = body.dump();
    r.peer = peer;
    r.token = token;
    r.query = query;
    return HandleApi(ctx, route, r);
  }
  Response Join(const std::string& code, const std::string& peer) {
    return Call(ApiRoute::kRejoindre, {{"code", code}}, peer);
  }
  // Blank password and device token are still sent as empty strings.
  Response Login(const std::string& who, const std::string& pin, const std::string& peer,
                 const std::string& mdp = "", const std::string& device = "") {
    return Call(ApiRoute::kLogin,
                {{"identifiant", who}, {"pin_hash_hex", pin}, {"mot_de_passe_hash_hex", mdp}, {"jeton_appareil", device}},
                peer);
  }
  Response Salt(const std::string& who, const std::string& peer) {
    // The salt route takes the identifiant from the query string, sent here without encoding.
    return Call(ApiRoute::kSalt, Json::object(), peer, "", "identifiant=" + who);
  }
};

std::string TooMany(std::int64_t wait_ms) {
  return Json{{"ok", false}, {"erreur", TooManyAttemptsText(wait_ms)}}.dump();
}
// The body of a refusal whose wait rounds to one minute.
const std::string kTooMany = R"({"ok":false,"erreur":"Trop de tentatives. Réessayez dans 1 minute."})";

// Waits are rounded up: 1001 ms gives 2 seconds, 60 001 ms gives 2 minutes; below a minute the
// text counts seconds, and a count of one takes the singular.
TEST(WifiAttemptLimits, RefusalsSayTheRealWait) {
  const struct {
    std::int64_t wait_ms;
    const char* text;
  } cases[] = {
      {1, "Trop de tentatives. Réessayez dans 1 seconde."},
      {1001, "Trop de tentatives. Réessayez dans 2 secondes."},
      {59'000, "Trop de tentatives. Réessayez dans 59 secondes."},
      {60'000, "Trop de tentatives. Réessayez dans 1 minute."},
      {60'001, "Trop de tentatives. Réessayez dans 2 minutes."},
      {kHourMs, "Trop de tentatives. Réessayez dans 60 minutes."},
  };
  for (const auto& c : cases) EXPECT_EQ(TooManyAttemptsText(c.wait_ms), c.text) << c.wait_ms;
}

TEST(WifiAttemptLimits, FiveFailuresFromOneAddressBlockItForTheMinute) {
  Direct d;
  // All five failures happen at kT0, since the clock is not moved.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(d.Join("00000" + std::to_string(i), "192.168.1.20").status, 404);
  // Every check route from that address, even with the right values.
  const Response blocked[] = {d.Join("123456", "192.168.1.20"), d.Salt("awa", "192.168.1.20"),
                              d.Login("awa", "pin-awa", "192.168.1.20", "mdp-awa")};
  // The sixth check of any kind from that address is refused, whatever its values.
  for (const auto& r : blocked) {
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.content_type, kJsonType);
    EXPECT_EQ(r.body, kTooMany);
  }
  // Other addresses and other routes carry on.
  EXPECT_EQ(d.Join("123456", "192.168.1.21").status, 200);
  EXPECT_EQ(d.Call(ApiRoute::kInfo, Json::object(), "192.168.1.20").status, 200);
  // The minute runs from the first failure.
  d.now += kMinuteMs - 1;
  EXPECT_EQ(d.Join("123456", "192.168.1.20").status, 429);
  d.now += 1;
  EXPECT_EQ(d.Join("123456", "192.168.1.20").status, 200);
}

TEST(WifiAttemptLimits, WhatCountsAsAFailedCheck) {
  struct Case {
    const char* name;
    std::function<Response(Direct&, const std::string& peer)> request;
    int status;
    bool counts;
  };
  // Each case runs five times on a fresh Direct from one address, and a right code from the same
  // address then shows whether those five counted as failures.
  const Case cases[] = {
      {"unknown code", [](Direct& d, const std::string& p) { return d.Join("999999", p); }, 404, true},
      {"unknown identifiant on salt", [](Direct& d, const std::string& p) { return d.Salt("personne", p); }, 404, true},
      {"unknown identifiant on login", [](Direct& d, const std::string& p) { return d.Login("personne", "x", p); }, 401,
       true},
      {"wrong PIN", [](Direct& d, const std::string& p) { return d.Login("gest", "pin-awa", p); }, 401, true},
      {"wrong password", [](Direct& d, const std::string& p) { return d.Login("awa", "pin-awa", p, "mdp-gest"); }, 401,
       true},
      {"right code", [](Direct& d, const std::string& p) { return d.Join("123456", p); }, 200, false},
      {"known salt", [](Direct& d, const std::string& p) { return d.Salt("gest", p); }, 200, false},
      {"right login", [](Direct& d, const std::string& p) { return d.Login("gest", "pin-gest", p); }, 200, false},
  };
  for (const auto& c : cases) {
    Direct d;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(c.request(d, "10.1.1.1").status, c.status) << c.name;
    EXPECT_EQ(d.Join("123456", "10.1.1.1").status, c.counts ? 429 : 200) << c.name;
  }
}

// However many addresses try, wrong invitation codes draw on one budget of
// 40 an hour; it stops the join route only, never salt or login.
TEST(WifiAttemptLimits, WrongCodesShareOneBudgetThatStopsJoinsOnly) {
  Direct d;
  // The addresses all differ and the clock moves a minute every ten tries, so no single address
  // reaches its own limit. With forty tries the clock moves at 10, 20 and 30, ending three minutes
  // past kT0, which leaves 57 minutes of the hour.
  for (int i = 0; i < kJoinFailuresPerHour; ++i) {
    if (i % 10 == 0 && i > 0) d.now += 60'000;
    ASSERT_EQ(d.Join("000000", "10.0.0." + std::to_string(i)).status, 404) << i;
  }
  const Response refused = d.Join("123456", "10.9.9.9");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, R"({"ok":false,"erreur":"Trop de tentatives. Réessayez dans 57 minutes."})");
  EXPECT_EQ(d.Salt("gest", "10.9.9.9").status, 200);
  EXPECT_EQ(d.Login("gest", "pin-gest", "10.9.9.9").status, 200);
  // The hour runs from the first wrong code at kT0.
  d.now = kT0 + kHourMs;
  EXPECT_EQ(d.Join("123456", "10.9.9.9").status, 200);
}

TEST(WifiAttemptLimits, TenWrongSecretsBlockThatIdentifiantOnUnknownDevicesForTheHour) {
  Direct d;
  // Awa signed in from her phone before: it holds a device token.
  const std::string phone = Json::parse(d.Login("awa", "pin-awa", "10.8.0.1", "mdp-awa").body)["jeton_appareil"];
  ASSERT_EQ(phone.size(), 64u);
  for (int i = 0; i < 10; ++i) {
    // Ten addresses, a few per minute: only the identifiant's own limit applies.
    if (i % 2 == 0 && i > 0) d.now += 20'000;
    // "AWA" is used whenever i is not a multiple of 3, and those failures count against awa too.
    ASSERT_EQ(d.Login(i % 3 ? "AWA" : "awa", "wrong", "10.2.0." + std::to_string(i), "mdp-awa").status, 401) << i;
  }
  const Response blocked = d.Login("awa", "pin-awa", "10.3.0.1", "mdp-awa");
  EXPECT_EQ(blocked.status, 429);
  // The clock moved 20 s at i = 2, 4, 6 and 8, so the block set by the first failure at kT0 has
  // kHourMs − 80 000 ms left.
  EXPECT_EQ(blocked.body, TooMany(kHourMs - 80'000)) << "the real wait, 59 minutes";
  EXPECT_EQ(d.Login("awa", "pin-awa", "10.3.0.1", "mdp-awa", "a-token-never-given").status, 429)
      << "an unknown device token counts as an unknown device";
  EXPECT_EQ(d.Login("gest", "pin-gest", "10.3.0.1").status, 200) << "other identifiants log in";
  EXPECT_EQ(d.Salt("awa", "10.3.0.1").status, 200) << "only logins are refused";

  // Her own phone is not refused for strangers' failures, and gets a new token each time.
  Response own = d.Login("awa", "pin-awa", "10.8.0.1", "mdp-awa", phone);
  ASSERT_EQ(own.status, 200) << own.body;
  const std::string next = Json::parse(own.body)["jeton_appareil"];
  EXPECT_NE(next, phone);
  // The token just used is no longer known, so this login is treated as coming from an unknown
  // device.
  EXPECT_EQ(d.Login("awa", "pin-awa", "10.8.0.2", "mdp-awa", phone).status, 429) << "a used token is replaced";
  EXPECT_EQ(d.Login("awa", "pin-awa", "10.8.0.2", "mdp-awa", next).status, 200);

  // The block ends at exactly one hour after the first failure.
  d.now = kT0 + kHourMs - 1;
  EXPECT_EQ(d.Login("awa", "pin-awa", "10.3.0.2", "mdp-awa").status, 429);
  d.now = kT0 + kHourMs;
  EXPECT_EQ(d.Login("awa", "pin-awa", "10.3.0.2", "mdp-awa").status, 200);
}

// A device token bound to one account opens no other; a known device has a
// limit of its own, so a stolen token buys no more guesses.
TEST(WifiAttemptLimits, DeviceTokensAreBoundToTheirAccountAndLimitedToo) {
  Direct d;
  // A device token handed to gest at sign-in.
  const std::string token = Json::parse(d.Login("gest", "pin-gest", "10.7.0.1").body)["jeton_appareil"];
  for (int i = 0; i < 10; ++i) ASSERT_EQ(d.Login("awa", "wrong", "10.6.0." + std::to_string(i), "x").status, 401);
  EXPECT_EQ(d.Login("awa", "pin-awa", "10.7.0.1", "mdp-awa", token).status, 429) << "gest's device is unknown to awa";

  // Wrong PINs sent with gest's token from addresses that all differ, so only the device's own
  // count can reach its limit.
  for (int i = 0; i < kSecretFailuresPerDevice; ++i) {
    ASSERT_EQ(d.Login("gest", "wrong", "10.7.1." + std::to_string(i), "", token).status, 401) << i;
  }
  EXPECT_EQ(d.Login("gest", "pin-gest", "10.7.2.1", "", token).status, 429);
  // The same identifiant without the token still logs in, so the device's failures did not add to
  // its unknown-device count.
  EXPECT_EQ(d.Login("gest", "pin-gest", "10.7.2.1").status, 200) << "unknown devices have their own count";
}

// The owner's pull reports the refused sign-ins of the last hour per identifiant.
TEST(WifiAttemptLimits, ThePullReportsRefusalsOfTheLastHour) {
  Direct d;
  for (int i = 0; i < 12; ++i) d.Login("awa", "wrong", "10.1.0." + std::to_string(i), "x");
  d.Login("gest", "wrong", "10.1.1.1");
  auto refusals = [&] {
    // Pull report with no file path.
    PullReport r = TakePullReport(d.st, d.now, {std::nullopt, nullptr});
    return Json::parse(r.text)["refus"];
  };
  Json refus = refusals();
  EXPECT_EQ(refus["awa"], 12) << "ten wrong PINs, then two refused for the limit";
  EXPECT_EQ(refus["gest"], 1);
  // An hour later no refusal is in the window, and "refus" is an empty object.
  d.now += kHourMs;
  EXPECT_EQ(refusals(), Json::object());
}

TEST(WifiAttemptLimits, ManySuccessfulRequestsAreNeverLimited) {
  Direct d;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(d.Join("123456", "10.4.0.1").status, 200) << i;
    ASSERT_EQ(d.Login("gest", "pin-gest", "10.4.0.1").status, 200) << i;
  }
}

// The address comes from the connection itself.
TEST(WifiAttemptLimitsOverSockets, TheSixthFailedJoinFromAnAddressGets429) {
  // Goes through real HTTP, so the peer address is the test's own connection.
  TestRuntime t;
  std::uint16_t port = t.Start(Json{{"comptes", Accounts()}});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Post(port, "/api/wifi/rejoindre", Json{{"code", "111111"}}).status, 404);
  HttpReply r = Post(port, "/api/wifi/rejoindre", Json{{"code", "111111"}});
  EXPECT_EQ(r.status, 429);
  // The status line must carry the standard reason phrase.
  EXPECT_EQ(r.head.substr(0, r.head.find("\r\n")), "HTTP/1.1 429 Too Many Requests");
  EXPECT_EQ(r.body, kTooMany);
}

// Roles are matched exactly: wrong case, unknown names, the empty string, a missing role and a
// number all give read-only access.
TEST(WifiRoles, OnlyKnownRolesWriteAndDelete) {
  struct Case {
    Json role;  // null: no role member
    bool writes;
    bool deletes;
  };
  const Case cases[] = {
      {"proprietaire", true, true}, {"gestionnaire", true, true}, {"operateur", true, false},
      {"lecteur", false, false},    {"Lecteur", false, false},    {"Gestionnaire", false, false},
      {"admin", false, false},      {"", false, false},           {nullptr, false, false},
      {7, false, false},
  };
  const std::string reader = R"({"ok":false,"erreur":"Rôle Lecteur : accès strictement en lecture seule."})";
  const std::string operator_ =
      R"({"ok":false,"erreur":"Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."})";
  // Gives each case its own op_uuid, "wN" for the write and "dN" for the delete.
  int op = 0;
  for (const auto& c : cases) {
    Direct d;
    // The account has no role member unless the case gives one.
    Json accounts = Json::array({{{"id", "u1"}, {"identifiant", "x"}, {"actif", true}, {"pin_hash_hex", "p"}}});
    if (!c.role.is_null()) accounts[0]["role"] = c.role;
    ApplySnapshot(d.st, Json{{"comptes", accounts}});
    std::string token = Json::parse(d.Login("x", "p", "10.5.0.1").body)["token"];
    Response write = d.Call(ApiRoute::kMutate,
                            {{"op_uuid", "w" + std::to_string(++op)}, {"type", "upsert"}, {"table", "ventes"},
                             {"record", {{"id", "r"}}}},
                            "10.5.0.1", token);
    Response remove = d.Call(ApiRoute::kMutate,
                             {{"op_uuid", "d" + std::to_string(op)}, {"type", "delete"}, {"table", "ventes"}, {"id", "r"}},
                             "10.5.0.1", token);
    // A refused write always gets the reader text; a refused delete gets the operator text only
    // when the role may write.
    EXPECT_EQ(write.status, c.writes ? 200 : 403) << c.role;
    if (!c.writes) {
      EXPECT_EQ(write.body, reader) << c.role;
    }
    EXPECT_EQ(remove.status, c.deletes ? 200 : 403) << c.role;
    if (!c.deletes) {
      EXPECT_EQ(remove.body, c.writes ? operator_ : reader) << c.role;
    }
  }
}

}  // namespace
}  // namespace veldra::wifi::testing
