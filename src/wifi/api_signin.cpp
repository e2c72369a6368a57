// The routes before a session: find the master device, check an invitation
// code, read an account's salt, log in; and the logout.
#include <stdexcept>

#include "common/sha256.h"
#include "platform/random.h"
#include "wifi/api_parts.h"
#include "wifi/attempts.h"
#include "wifi/values.h"

namespace veldra::wifi {

// Answers without a session. The structure's name is read only when the structure is an object,
// and a fixed default stands in when that name is absent or empty.
Response Info(ApiContext& ctx) {
  std::string nom = ctx.st.structure.is_object() ? TextOf(ctx.st.structure, "nomOrganisme") : "";
  Json body = Json::object();
  body["mode_principal"] = true;
  body["app_nom"] = ctx.st.app_nom;
  body["app_version"] = ctx.st.app_version;
  body["structure_nom"] = nom.empty() ? "Mon Entreprise" : nom;
  body["revision"] = ctx.st.revision;
  return JsonResponse(200, body);
}

// Scans the parts split on '&' and returns the percent-decoded value of the first part whose name
// matches; the name itself is compared undecoded. With "a=1&identifiant=Bob%20", the first part
// fails on "a", the prefix is dropped, and PercentDecode("Bob%20") is returned. A bare
// "identifiant" with no '=' gives an empty value, as does a name that never appears.
static std::string QueryValue(std::string_view query, std::string_view name) {
  while (true) {
    std::size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    std::size_t eq = part.find('=');
    if (part.substr(0, eq) == name) {
      return eq == std::string_view::npos ? std::string() : PercentDecode(part.substr(eq + 1));
    }
    if (amp == std::string_view::npos) return std::string();
    query.remove_prefix(amp + 1);
  }
}

static Response TooManyAttempts(std::int64_t wait_ms) { return Refuse(429, TooManyAttemptsText(wait_ms)); }

// The address limit is checked before any lookup. Only an unknown login counts as a failed check
// against the address; a revoked account is refused without counting.
Response Salt(ApiContext& ctx, const Request& req) {
  if (auto wait = ctx.st.attempts.AddressWait(req.peer, ctx.now)) return TooManyAttempts(*wait);
  std::string login = AsciiLower(Trim(QueryValue(req.query, "identifiant")));
  const Json* account = FindAccountByLogin(ctx.st.comptes, login);
  if (!account) {
    ctx.st.attempts.CheckFailed(req.peer, ctx.now);
    return Refuse(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  }
  if (!IsTrue(*account, "actif")) return Refuse(403, "Ce compte a été révoqué par le Propriétaire.");
  Json body = Json::object();
  body["ok"] = true;
  body["sel_hex"] = TextOf(*account, "sel_hex");
  body["a_mot_de_passe"] = HasPassword(*account);
  body["premier_acces"] = IsTrue(*account, "premier_acces");
  return JsonResponse(200, body);
}

// The first account that the invitation names, by `id` or by identifiant:
// one pass, so an earlier account matching either way wins.
static const Json* InvitedAccount(const Json& comptes, const Json& invitation) {
  if (!comptes.is_array()) return nullptr;
  const std::string id = TextOf(invitation, "collaborateur_id");
  const std::string login = AsciiLower(TextOf(invitation, "identifiant"));
  for (const auto& a : comptes) {
    // The id is tested before the login on each account, so an account matching either way is
    // returned as soon as it is reached.
    if (!id.empty() && TextOf(a, "id") == id) return &a;
    if (!login.empty() && AsciiLower(TextOf(a, "identifiant")) == login) return &a;
  }
  return nullptr;
}

// Two limits apply: one for this address and one shared by every join. An unknown code counts
// against both.
Response Rejoindre(ApiContext& ctx, const Request& req, const Json& in) {
  if (auto wait = ctx.st.attempts.AddressWait(req.peer, ctx.now)) return TooManyAttempts(*wait);
  if (auto wait = ctx.st.attempts.JoinWait(ctx.now)) return TooManyAttempts(*wait);
  std::string code = Trim(TextOf(in, "code"));
  Json* invitation = nullptr;
  for (auto& inv : ctx.st.invitations) {
    const Json* c = Member(inv, "code");
    // Only string codes match, compared exactly against the trimmed code; the first matching
    // invitation is used.
    if (c && c->is_string() && c->get_ref<const std::string&>() == code) {
      invitation = &inv;
      break;
    }
  }
  if (!invitation) {
    ctx.st.attempts.CheckFailed(req.peer, ctx.now);
    ctx.st.attempts.JoinFailed(ctx.now);
    return Refuse(404, "Code d'invitation introuvable sur l'appareil maître.");
  }
  // An invitation that has already been used is refused without counting as a failed attempt.
  if (TextOf(*invitation, "statut") == "consommee") {
    return Refuse(400, "Cette invitation a déjà été utilisée.");
  }
  std::optional<std::uint64_t> expire = NonNegative(Member(*invitation, "expire_le_ms"));
  // Expiry applies only to a positive time and a non-negative clock, and it is strict. With
  // expire_le_ms 1000, a clock of 1000 still passes and 1001 expires. The new status is flagged so
  // the pull report carries it.
  if (expire && *expire > 0 && ctx.now >= 0 && *expire < static_cast<std::uint64_t>(ctx.now)) {
    (*invitation)["statut"] = "expiree";
    ctx.st.invitations_modifiees = true;
    return Refuse(400,
                  "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  const Json* account = InvitedAccount(ctx.st.comptes, *invitation);
  if (!account) return Refuse(404, "Compte collaborateur associé introuvable.");
  if (!IsTrue(*account, "actif")) return Refuse(403, "Ce compte collaborateur a été révoqué.");

  (*invitation)["statut"] = "reservee";
  ctx.st.invitations_modifiees = true;
  const Json* role = Member(*account, "role");
  Json body = Json::object();
  body["ok"] = true;
  body["identifiant"] = TextOf(*account, "identifiant");
  body["nom_complet"] = TextOf(*account, "nom_complet");
  // The "operateur" fallback applies only to this answer; the stored account is left as it is.
  body["role"] = (role && role->is_string()) ? role->get<std::string>() : std::string("operateur");
  body["premier_acces"] = IsTrue(*account, "premier_acces");
  body["a_mot_de_passe"] = HasPassword(*account);
  body["sel_hex"] = TextOf(*account, "sel_hex");
  return JsonResponse(200, body);
}

// The steps run in this order: address limit, account, revocation, device or account limit, PIN,
// password, first-access values, tokens, changes, save, then the log append.
Response Login(ApiContext& ctx, const Request& req, const Json& in) {
  WifiState& st = ctx.st;
  std::string login = AsciiLower(Trim(TextOf(in, "identifiant")));
  std::string code = Trim(TextOf(in, "code_invite"));
  if (auto wait = st.attempts.AddressWait(req.peer, ctx.now)) {
    // A refusal on the address limit is still noted against the login.
    st.attempts.NoteRefusal(login, ctx.now);
    return TooManyAttempts(*wait);
  }

  Json* account = FindAccountByLogin(st.comptes, login);
  if (!account) {
    st.attempts.CheckFailed(req.peer, ctx.now);
    return Refuse(401, "Identifiant introuvable sur l'appareil maître.");
  }
  if (!IsTrue(*account, "actif")) {
    return Refuse(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");
  }
  // A device where this account signed in before is held to its own limit
  // only: strangers' failures never lock it out.
  const std::string account_key = DeviceAccountKey(*account);
  const std::string sent_device = TextOf(in, "jeton_appareil");
  // Only the hash of the device token is compared or kept. A known device is held to its own
  // limit; any other device falls under the account's limit.
  const std::string device = sent_device.empty() ? std::string() : Sha256Hex(sent_device);
  const bool known_device = !device.empty() && KnowsDevice(st, account_key, device);
  if (auto wait = known_device ? st.attempts.DeviceWait(device, ctx.now) : st.attempts.AccountWait(login, ctx.now)) {
    st.attempts.NoteRefusal(login, ctx.now);
    return TooManyAttempts(*wait);
  }
  // A wrong secret counts against the address and the login, and against the device only when it
  // is known.
  auto wrong_secret = [&](const char* message) {
    st.attempts.CheckFailed(req.peer, ctx.now);
    st.attempts.SecretFailed(login, known_device ? device : std::string(), ctx.now);
    st.attempts.NoteRefusal(login, ctx.now);
    return Refuse(401, message);
  };
  std::string pin = TextOf(in, "pin_hash_hex");
  // An empty PIN never passes, even against an account that stores no PIN hash.
  if (pin.empty() || !ConstantTimeEquals(pin, TextOf(*account, "pin_hash_hex"))) {
    return wrong_secret("Code PIN incorrect.");
  }
  std::string stored_password = TextOf(*account, "mot_de_passe_hash_hex");
  // The password is checked only when the account stores one.
  if (!stored_password.empty() &&
      !ConstantTimeEquals(TextOf(in, "mot_de_passe_hash_hex"), stored_password)) {
    return wrong_secret("Mot de passe incorrect.");
  }
  const bool first_access = IsTrue(*account, "premier_acces");
  std::string sel, new_pin, new_password;
  if (first_access) {
    sel = TextOf(in, "nouveau_sel_hex");
    new_pin = TextOf(in, "nouveau_pin_hash_hex");
    new_password = TextOf(in, "nouveau_mdp_hash_hex");
    // A first access must bring all three new values. This refusal does not count as a failed
    // attempt, since the secrets were already right.
    if (sel.empty() || new_pin.empty() || new_password.empty()) {
      return Refuse(400,
                    "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ "
                    "caractères) et votre nouveau PIN à 6 chiffres.");
    }
  }
  std::optional<std::string> token = platform::SecureRandomHex(32);
  std::optional<std::string> device_token = platform::SecureRandomHex(32);
  // This throws before any state has changed, so there is nothing to undo.
  if (!token || !device_token) throw std::runtime_error("random source unavailable");

  // Everything below is undone when it cannot be put on disk.
  const Json sessions_before = st.sessions;
  const auto devices_before = st.devices;
  const Json account_before = *account;
  // The invitations are copied only when a code was sent, because only then are they touched.
  const Json invitations_before = code.empty() ? Json() : st.invitations;
  const bool comptes_flag = st.comptes_modifies;
  const bool invitations_flag = st.invitations_modifiees;
  bool promises_changed = false;

  if (first_access) {
    (*account)["sel_hex"] = sel;
    (*account)["pin_hash_hex"] = new_pin;
    (*account)["mot_de_passe_hash_hex"] = new_password;
    (*account)["premier_acces"] = false;
    st.comptes_modifies = true;
    promises_changed = true;
  }
  if (!code.empty()) {
    bool any = false;
    // Every invitation carrying the code is consumed, not only the first.
    for (auto& inv : st.invitations) {
      const Json* c = Member(inv, "code");
      if (c && c->is_string() && c->get_ref<const std::string&>() == code) {
        inv["statut"] = "consommee";
        any = true;
      }
    }
    if (any) {
      st.invitations_modifiees = true;
      promises_changed = true;
    }
  }
  AddSession(st, NewSession(*account, Member(in, "device_label"), ctx.now, *token), ctx.now);

  // The session first: should the promises not reach the disk, the file
  // holds at most a session whose token nobody was given.
  const StateStore store = Store(ctx);
  // The device is remembered by the hash of the new device token; the token itself goes out only
  // in this answer.
  RememberDevice(st, account_key, known_device ? device : std::string(), Sha256Hex(*device_token));
  // The undo takes copies because the log may call it later, when a sync fails. It looks the
  // account up again by login rather than keeping the pointer.
  auto undo = [&st, login, sessions_before, devices_before, account_before, invitations_before,
               comptes_flag, invitations_flag, had_code = !code.empty()] {
    st.sessions = sessions_before;
    st.devices = devices_before;
    st.session_positions.clear();
    if (Json* a = FindAccountByLogin(st.comptes, login)) *a = account_before;
    if (had_code) st.invitations = invitations_before;
    st.comptes_modifies = comptes_flag;
    st.invitations_modifiees = invitations_flag;
  };
  // The sessions are saved first. The promise log is opened only when promises changed, and any
  // error undoes everything.
  std::string error = SaveSessions(st, store, ctx.now);
  if (error.empty() && promises_changed) error = EnsurePromiseLog(st, store);
  if (!error.empty()) {
    undo();
    return NotSaved(error);
  }
  if (promises_changed) {
    std::string record;
    // The invitations flag may already be set from an earlier change, so with a code the
    // invitations then travel in the record as well.
    if (first_access) record = AccountsRecord(st.comptes);
    if (st.invitations_modifiees && !code.empty()) {
      if (!record.empty()) {
        // One record for both: they reach the disk together or not at all.
        record.pop_back();
        record += ",\"invitations\":" + DumpJson(st.invitations) + "}";
      } else {
        record = InvitationsRecord(st.invitations);
      }
    }
    // The answer waits until the log is synced this far; if that sync fails, the undo runs.
    ctx.wait_for = st.log->Append(record, undo);
  }

  Json body = Json::object();
  body["ok"] = true;
  body["token"] = *token;
  body["jeton_appareil"] = *device_token;
  body["compte"] = PublicAccount(*account);
  body["structure"] = st.structure;
  body["revision"] = st.revision;
  return JsonResponse(200, body);
}

// This always answers ok, even for an unknown token. The sessions are saved only when a token was
// actually revoked.
Response Logout(ApiContext& ctx, const Request& req) {
  // A failed write is reported; the revocation holds in memory meanwhile.
  if (RevokeToken(ctx.st, req.token)) (void)SaveSessions(ctx.st, Store(ctx), ctx.now);
  Json body = Json::object();
  body["ok"] = true;
  return JsonResponse(200, body);
}

}  // namespace veldra::wifi
