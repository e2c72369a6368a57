/*
 * Handles the Wi-Fi HTTP API of the master device: it routes a method and path to a handler,
 * parses the JSON body, and answers with JSON whose messages are in French. Handlers read and
 * change one WifiState shared through ApiContext. Writes pass a session check, a role check and an
 * op_uuid idempotency check, and are saved to disk before they are applied to the tables. When a
 * save fails, the request's changes in memory are undone and a 500 is returned. Failed lookups and
 * wrong secrets are counted per peer address and per login, and blocked clients get 429.
 * TakePullReport hands queued mutations and changed accounts and invitations over as one JSON
 * text.
 */
#include "wifi/api.h"

#include "platform/random.h"
#include "wifi/attempts.h"
#include "wifi/body_json.h"
#include "wifi/values.h"

namespace veldra::wifi {

namespace {

Response JsonResponse(int status, const Json& body) { return {status, kJsonType, DumpJson(body)}; }

// Every refusal has the same shape, {"ok":false,"erreur":message}, with the given HTTP status.
Response Refuse(int status, const std::string& message) {
  Json body = Json::object();
  body["ok"] = false;
  body["erreur"] = message;
  return JsonResponse(status, body);
}

Response TooManyAttempts() { return Refuse(429, kTooManyAttempts); }

// A change that could not be made durable is not answered as done.
constexpr std::string_view kNotSaved = "Enregistrement impossible sur l'appareil maître : ";

Response NotSaved(const std::string& why) { return Refuse(500, std::string(kNotSaved) + why + "."); }

StateStore Store(const ApiContext& ctx) { return {ctx.data_root, ctx.report_error}; }

// Strips the salt and both secret hashes before an account is sent out; a value that is not an
// object comes back unchanged.
Json PublicAccount(Json account) {
  if (account.is_object()) {
    account.erase("sel_hex");
    account.erase("pin_hash_hex");
    account.erase("mot_de_passe_hash_hex");
  }
  return account;
}

bool HasPassword(const Json& account) { return !TextOf(account, "mot_de_passe_hash_hex").empty(); }

}  // namespace

// Roles by allow-list: a role text the server does not know reads only.
bool MayWrite(std::string_view role) {
  return role == "proprietaire" || role == "gestionnaire" || role == "operateur";
}
// Delete rights are a subset of write rights: operateur may write but not delete.
bool MayDelete(std::string_view role) { return role == "proprietaire" || role == "gestionnaire"; }

namespace {

// Records an applied write (operation identifier, queue, revision) and puts
// it on disk; undone, with the answer to give, when that fails.
std::optional<Response> Commit(ApiContext& ctx, QueuedMutation m, bool trim) {
  WifiState& st = ctx.st;
  // The identifiers returned in dropped are kept so that a failed save can put them back.
  std::vector<std::string> dropped = RememberOp(st, m.op_uuid, trim);
  st.mutations.push_back(std::move(m));
  st.revision += 1;
  const StateStore store = Store(ctx);
  const std::string error = SavePromises(st, store);
  if (!error.empty()) {
    // The undo runs in reverse of the changes above: revision, queued mutation, then the
    // identifier RememberOp appended.
    st.revision -= 1;
    st.mutations.pop_back();
    st.applied_op_uuids.pop_back();
    // Walking dropped backwards while pushing to the front restores the original order.
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) st.applied_op_uuids.push_front(std::move(*it));
    return NotSaved(error);
  }
  // Sessions are saved only after the write itself is on disk.
  SaveSessionsIfDue(st, store, ctx.now);
  return std::nullopt;
}

Response Info(ApiContext& ctx) {
  // If structure is missing or not an object, the name is empty and falls back to "Mon Entreprise"
  // below.
  std::string nom = ctx.st.structure.is_object() ? TextOf(ctx.st.structure, "nomOrganisme") : "";
  Json body = Json::object();
  body["mode_principal"] = true;
  body["app_nom"] = ctx.st.app_nom;
  body["app_version"] = ctx.st.app_version;
  body["structure_nom"] = nom.empty() ? "Mon Entreprise" : nom;
  body["revision"] = ctx.st.revision;
  return JsonResponse(200, body);
}

// Splits the query on '&' and returns the percent-decoded value of the first part whose name
// matches exactly; a name with no '=' and an absent name both give "". Example: for
// "a=1&identifiant=Bob%20X", "a=1" fails, the text up to the '&' is dropped, and "Bob X" is
// returned.
std::string QueryValue(std::string_view query, std::string_view name) {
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

Response Salt(ApiContext& ctx, const Request& req) {
  // A blocked address is refused before any lookup, so it learns nothing about which logins exist.
  if (ctx.st.attempts.AddressBlocked(req.peer, ctx.now)) return TooManyAttempts();
  std::string login = AsciiLower(Trim(QueryValue(req.query, "identifiant")));
  const Json* account = FindAccountByLogin(ctx.st.comptes, login);
  if (!account) {
    // Only an unknown login counts against the address; a revoked account is answered without a
    // failed attempt.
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
const Json* InvitedAccount(const Json& comptes, const Json& invitation) {
  if (!comptes.is_array()) return nullptr;
  const std::string id = TextOf(invitation, "collaborateur_id");
  const std::string login = AsciiLower(TextOf(invitation, "identifiant"));
  for (const auto& a : comptes) {
    if (!id.empty() && TextOf(a, "id") == id) return &a;
    if (!login.empty() && AsciiLower(TextOf(a, "identifiant")) == login) return &a;
  }
  return nullptr;
}

Response Rejoindre(ApiContext& ctx, const Request& req, const Json& in) {
  if (ctx.st.attempts.AddressBlocked(req.peer, ctx.now)) return TooManyAttempts();
  std::string code = Trim(TextOf(in, "code"));
  Json* invitation = nullptr;
  // The first invitation whose code is a string equal to the trimmed code is taken; codes that are
  // not strings never match.
  for (auto& inv : ctx.st.invitations) {
    const Json* c = Member(inv, "code");
    if (c && c->is_string() && c->get_ref<const std::string&>() == code) {
      invitation = &inv;
      break;
    }
  }
  if (!invitation) {
    ctx.st.attempts.CheckFailed(req.peer, ctx.now);
    return Refuse(404, "Code d'invitation introuvable sur l'appareil maître.");
  }
  if (TextOf(*invitation, "statut") == "consommee") {
    return Refuse(400, "Cette invitation a déjà été utilisée.");
  }
  std::optional<std::uint64_t> expire = NonNegative(Member(*invitation, "expire_le_ms"));
  // Expiry applies only to a positive expire_le_ms and a non-negative clock, so 0 or a missing
  // value never expires. Example: expire 1000 with now 1001 expires; with now 1000 it does not,
  // since the test is strict.
  if (expire && *expire > 0 && ctx.now >= 0 && *expire < static_cast<std::uint64_t>(ctx.now)) {
    (*invitation)["statut"] = "expiree";
    // Only the flag is set here; the changed status reaches disk through a later save.
    ctx.st.invitations_modifiees = true;
    return Refuse(400,
                  "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  const Json* account = InvitedAccount(ctx.st.comptes, *invitation);
  if (!account) return Refuse(404, "Compte collaborateur associé introuvable.");
  if (!IsTrue(*account, "actif")) return Refuse(403, "Ce compte collaborateur a été révoqué.");

  (*invitation)["statut"] = "reservee";
  // Reserved, not consumed: the invitation becomes consommee only when Login succeeds with this
  // code.
  ctx.st.invitations_modifiees = true;
  const Json* role = Member(*account, "role");
  Json body = Json::object();
  body["ok"] = true;
  body["identifiant"] = TextOf(*account, "identifiant");
  body["nom_complet"] = TextOf(*account, "nom_complet");
  // A missing role, or one that is not a string, is reported as operateur.
  body["role"] = (role && role->is_string()) ? role->get<std::string>() : std::string("operateur");
  body["premier_acces"] = IsTrue(*account, "premier_acces");
  body["a_mot_de_passe"] = HasPassword(*account);
  body["sel_hex"] = TextOf(*account, "sel_hex");
  return JsonResponse(200, body);
}

Response Login(ApiContext& ctx, const Request& req, const Json& in) {
  WifiState& st = ctx.st;
  if (st.attempts.AddressBlocked(req.peer, ctx.now)) return TooManyAttempts();
  std::string login = AsciiLower(Trim(TextOf(in, "identifiant")));
  std::string code = Trim(TextOf(in, "code_invite"));
  // The login is checked for blocking as well as the address, before the account is looked up.
  if (st.attempts.LoginBlocked(login, ctx.now)) return TooManyAttempts();

  Json* account = FindAccountByLogin(st.comptes, login);
  if (!account) {
    st.attempts.CheckFailed(req.peer, ctx.now);
    return Refuse(401, "Identifiant introuvable sur l'appareil maître.");
  }
  if (!IsTrue(*account, "actif")) {
    return Refuse(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");
  }
  // A wrong PIN or password counts against both the address and the login, while an unknown login
  // counts only against the address.
  auto wrong_secret = [&](const char* message) {
    st.attempts.CheckFailed(req.peer, ctx.now);
    st.attempts.SecretFailed(login, ctx.now);
    return Refuse(401, message);
  };
  std::string pin = TextOf(in, "pin_hash_hex");
  // An empty PIN is refused before comparing, so an account whose stored PIN hash is empty cannot
  // be entered by sending none.
  if (pin.empty() || !ConstantTimeEquals(pin, TextOf(*account, "pin_hash_hex"))) {
    return wrong_secret("Code PIN incorrect.");
  }
  // The password is checked only when the account has one stored; otherwise the PIN alone is
  // enough.
  std::string stored_password = TextOf(*account, "mot_de_passe_hash_hex");
  if (!stored_password.empty() &&
      !ConstantTimeEquals(TextOf(in, "mot_de_passe_hash_hex"), stored_password)) {
    return wrong_secret("Mot de passe incorrect.");
  }
  const bool first_access = IsTrue(*account, "premier_acces");
  std::string sel, new_pin, new_password;
  // On first access the new salt, PIN hash and password hash must all be sent; if any is missing,
  // the login is refused even though the secrets matched.
  if (first_access) {
    sel = TextOf(in, "nouveau_sel_hex");
    new_pin = TextOf(in, "nouveau_pin_hash_hex");
    new_password = TextOf(in, "nouveau_mdp_hash_hex");
    if (sel.empty() || new_pin.empty() || new_password.empty()) {
      return Refuse(400,
                    "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ "
                    "caractères) et votre nouveau PIN à 6 chiffres.");
    }
  }
  std::optional<std::string> token = platform::SecureRandomHex(32);
  // With no random source no token can be issued, so this throws instead of answering.
  if (!token) throw std::runtime_error("random source unavailable");

  // Everything below is undone when it cannot be put on disk.
  const Json sessions_before = st.sessions;
  const Json account_before = *account;
  // Invitations are copied only when a code was given, since only then can they change.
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
  // Every invitation with that code is consumed, not only the first.
  if (!code.empty()) {
    bool any = false;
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

  // The session first: should the second write fail, the file holds at most
  // a session whose token nobody was given.
  const StateStore store = Store(ctx);
  std::string error = SaveSessions(st, store, ctx.now);
  // Promises are saved only when the account or an invitation actually changed.
  if (error.empty() && promises_changed) error = SavePromises(st, store);
  if (!error.empty()) {
    // Sessions, account, invitations and both flags go back to their state before this request.
    st.sessions = sessions_before;
    *account = account_before;
    if (!code.empty()) st.invitations = invitations_before;
    st.comptes_modifies = comptes_flag;
    st.invitations_modifiees = invitations_flag;
    return NotSaved(error);
  }

  Json body = Json::object();
  body["ok"] = true;
  body["token"] = *token;
  body["compte"] = PublicAccount(*account);
  body["structure"] = st.structure;
  body["revision"] = st.revision;
  return JsonResponse(200, body);
}

SharedText Text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

Response Snapshot(ApiContext& ctx, const Request& req) {
  SessionCheck check = ValidateSession(ctx.st, req.token, ctx.now);
  if (check.status != 200) return Refuse(check.status, check.message);
  // The fixed pieces are built once per process and shared by every response.
  static const SharedText kTombstones = Text(",\"tombstones\":");
  static const SharedText kClose = Text("}");
  // The large parts are made once per change and shared by every reader;
  // only the account differs from one answer to the next.
  Response r{200, kJsonType, "{\"ok\":true,\"revision\":" + std::to_string(ctx.st.revision) + ",\"structure\":"};
  // The prefix and these pieces, in order, give
  // {"ok":true,"revision":N,"structure":...,"compte":...,"tables":...,"tombstones":...}.
  r.shared = {PublishedStructure(ctx.st),
              Text(",\"compte\":" + DumpJson(PublicAccount(check.account)) + ",\"tables\":"),
              PublishedTables(ctx.st),
              kTombstones,
              PublishedTombstones(ctx.st),
              kClose};
  return r;
}

void RemoveTombstones(Json& tombstones, const std::string& table, const std::string& id) {
  // A value that is not an array is replaced by an empty one, so the push_back in Mutate always
  // finds an array.
  if (!tombstones.is_array()) {
    tombstones = Json::array();
    return;
  }
  Json kept = Json::array();
  for (auto& t : tombstones) {
    // table and id are never empty here, so a missing member never matches.
    if (TextOf(t, "table") == table && TextOf(t, "id") == id) continue;
    kept.push_back(std::move(t));
  }
  tombstones = std::move(kept);
}

Response Mutate(ApiContext& ctx, const Request& req, Json in) {
  WifiState& st = ctx.st;
  SessionCheck check = ValidateSession(st, req.token, ctx.now);
  if (check.status != 200) return Refuse(check.status, check.message);
  std::string role = TextOf(check.account, "role");
  std::string author = TextOf(check.account, "identifiant");
  if (author.empty()) author = "collab";

  std::string type = TextOf(in, "type");
  // Role checks come before parameter checks, so a reader gets 403 even for an incomplete request.
  if (!MayWrite(role)) return Refuse(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && !MayDelete(role)) {
    return Refuse(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  std::string table = TextOf(in, "table");
  std::string op_uuid = TextOf(in, "op_uuid");
  if (table.empty() || op_uuid.empty()) {
    return Refuse(400, "Paramètres de mutation incomplets (table/op_uuid).");
  }
  // A repeated op_uuid is answered ok without applying it again, so a client that resends after a
  // lost answer causes no second write.
  if (OpAlreadyApplied(st, op_uuid)) {
    Json body = Json::object();
    body["ok"] = true;
    body["idempotent"] = true;
    body["revision"] = st.revision;
    return JsonResponse(200, body);
  }
  const std::string now = IsoUtcMs(ctx.now);

  if (type == "upsert") {
    Json* record_in = Member(in, "record");
    if (!record_in || !record_in->is_object()) return Refuse(400, "Enregistrement manquant.");
    std::string id = TextOf(*record_in, "id");
    if (id.empty()) return Refuse(400, "Identifiant d'enregistrement manquant.");
    std::optional<std::uint64_t> base = NonNegative(Member(in, "base_version"));
    bool forced = IsTrue(in, "force");

    const Table* current_table = st.tables.Find(table);
    const StoredRecord* existing = current_table ? FindRecord(*current_table, id) : nullptr;
    std::uint64_t version = 1;
    std::string created = now;
    if (existing) {
      std::uint64_t current = existing->version;
      // A conflict needs a base from the client, no force, and a base older than the stored
      // version. Example: stored 5 and base 4 give 409 with the current record; base 5, or force,
      // writes.
      if (base && !forced && *base < current) {
        Json body = Json::object();
        body["ok"] = false;
        body["conflit"] = true;
        body["erreur"] = "Conflit de version : cette fiche a été modifiée ailleurs.";
        body["current"] = LoadRecord(*existing);
        body["revision"] = st.revision;
        return JsonResponse(409, body);
      }
      // The new version is one past the larger of stored and base. Example: stored 5 with base 7
      // gives 8, stored 5 with no base gives 6, and a new record gets 1.
      version = std::max(current, base.value_or(current));
      // At the top of the range the version stays there rather than wrapping
      // to 0, which every later base would pass unchecked.
      if (version < UINT64_MAX) ++version;
      // cree_le keeps the first creation time across updates, while modifie_le is set to now.
      if (existing->cree_le) created = *existing->cree_le;
    }
    Json& record = *record_in;
    // These server-set fields overwrite anything the client sent under the same names.
    record["version_enregistrement"] = version;
    record["op_uuid"] = op_uuid;
    record["cree_le"] = created;
    record["modifie_le"] = now;
    record["est_formation"] = false;
    StoredRecord stored = StoreRecord(record);
    in = Json();  // the parsed body is no longer needed

    // Commit saves before the table is touched, so a failed save leaves tables and tombstones
    // unchanged.
    if (auto refused = Commit(ctx, {op_uuid, "upsert", table, stored, {}, author}, /*trim=*/true)) {
      return *refused;
    }
    st.tables.Upsert(table, stored);
    // An upsert brings a deleted record back, so its tombstone is dropped.
    RemoveTombstones(st.tombstones, table, id);
    // The cached published texts are cleared so the next Snapshot builds them again.
    st.published.tables.reset();
    st.published.tombstones.reset();
    return {200, kJsonType,
            "{\"ok\":true,\"record\":" + *stored.text + ",\"revision\":" + std::to_string(st.revision) + "}"};
  }

  if (type == "delete") {
    std::string id = TextOf(in, "id");
    if (id.empty()) return Refuse(400, "Identifiant à supprimer manquant.");
    if (auto refused = Commit(ctx, {op_uuid, "delete", table, {}, id, author}, /*trim=*/false)) {
      return *refused;
    }
    // Looked up by the whole name: a table name may hold a NUL character.
    st.tables.Remove(table, id);
    // Dropping any older tombstone first keeps at most one per table and id; the new one records
    // when and by whom.
    RemoveTombstones(st.tombstones, table, id);
    Json tombstone = Json::object();
    tombstone["table"] = table;
    tombstone["id"] = id;
    tombstone["deleted_at"] = now;
    tombstone["deleted_by"] = author;
    st.tombstones.push_back(std::move(tombstone));
    st.published.tables.reset();
    st.published.tombstones.reset();
    Json body = Json::object();
    body["ok"] = true;
    body["revision"] = st.revision;
    return JsonResponse(200, body);
  }

  // Reached only after the role check, for a type other than upsert or delete.
  return Refuse(400, "Type de mutation inconnu.");
}

Response Logout(ApiContext& ctx, const Request& req) {
  // A failed write is reported; the revocation holds in memory meanwhile.
  if (RevokeToken(ctx.st, req.token)) (void)SaveSessions(ctx.st, Store(ctx), ctx.now);
  // Answered ok whether or not the token was known.
  Json body = Json::object();
  body["ok"] = true;
  return JsonResponse(200, body);
}

}  // namespace

std::optional<ApiRoute> FindApiRoute(std::string_view method, std::string_view path) {
  struct Entry {
    const char* method;
    const char* path;
    ApiRoute route;
  };
  static constexpr Entry kRoutes[] = {
      {"GET", "/api/wifi/info", ApiRoute::kInfo},
      {"GET", "/api/wifi/salt", ApiRoute::kSalt},
      {"POST", "/api/wifi/rejoindre", ApiRoute::kRejoindre},
      {"POST", "/api/wifi/login", ApiRoute::kLogin},
      {"GET", "/api/wifi/snapshot", ApiRoute::kSnapshot},
      {"POST", "/api/wifi/mutate", ApiRoute::kMutate},
      {"POST", "/api/wifi/logout", ApiRoute::kLogout},
  };
  for (const auto& e : kRoutes) {
    // Both method and path must match exactly; a trailing slash or another method finds no route.
    if (method == e.method && path == e.path) return e.route;
  }
  return std::nullopt;
}

bool RouteReadsBody(ApiRoute route) {
  // Only these three routes parse a body; the others, logout included, get an empty object without
  // parsing.
  return route == ApiRoute::kRejoindre || route == ApiRoute::kLogin || route == ApiRoute::kMutate;
}

Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req) {
  return HandleApi(ctx, route, req, RouteReadsBody(route) ? ParseBody(req.body) : Json::object());
}

Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req, Json body) {
  switch (route) {
    case ApiRoute::kInfo: return Info(ctx);
    case ApiRoute::kSalt: return Salt(ctx, req);
    case ApiRoute::kRejoindre: return Rejoindre(ctx, req, body);
    case ApiRoute::kLogin: return Login(ctx, req, body);
    case ApiRoute::kSnapshot: return Snapshot(ctx, req);
    case ApiRoute::kMutate: return Mutate(ctx, req, std::move(body));
    case ApiRoute::kLogout: return Logout(ctx, req);
  }
  // Reached only for a route value outside the listed enumerators.
  return Refuse(500, "Route inconnue.");
}

PullReport TakePullReport(WifiState& st, std::int64_t now, const StateStore& store) {
  PullReport out;
  std::deque<QueuedMutation> taken;
  // The mutations and both flags are taken out before the save, so the saved state no longer lists
  // them as pending.
  taken.swap(st.mutations);
  const bool comptes = st.comptes_modifies;
  const bool invitations = st.invitations_modifiees;
  st.comptes_modifies = false;
  st.invitations_modifiees = false;
  // Nothing is saved when there is nothing to hand over.
  if (!taken.empty() || comptes || invitations) {
    const std::string error = SavePromises(st, store);
    if (!error.empty()) {
      // On failure everything goes back as it was, and the report carries only the error, with ok
      // still false.
      st.mutations.swap(taken);
      st.comptes_modifies = comptes;
      st.invitations_modifiees = invitations;
      out.error = "Écritures Wi-Fi non relevées, l'état n'a pas pu être enregistré : " + error +
                  ". Elles restent en attente.";
      return out;
    }
  }
  SaveSessionsIfDue(st, store, now);

  // The text is built by hand:
  // {"mutations":[...],"comptes_maj":...,"invitations_maj":...,"sessions":...,"revision":N}, with
  // null for accounts or invitations that did not change.
  std::string& text = out.text;
  text = "{\"mutations\":[";
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (i > 0) text += ',';
    text += MutationText(taken[i]);
  }
  text += "],\"comptes_maj\":";
  text += comptes ? DumpJson(st.comptes) : std::string("null");
  text += ",\"invitations_maj\":";
  text += invitations ? DumpJson(st.invitations) : std::string("null");
  text += ",\"sessions\":";
  text += DumpJson(ActiveSessions(st, now));
  text += ",\"revision\":";
  text += std::to_string(st.revision);
  text += '}';
  out.ok = true;
  return out;
}

Json ParseBody(std::string_view body) {
  // Checked first without building anything: a body that is not JSON (one
  // cut short, for instance) never costs the many times its size that a
  // parsed value does.
  if (!Json::accept(body)) return Json::object();
  // Deep nesting would make later copies and serialisation recurse without
  // bound; real records are flat.
  ParsedJson parsed = ParseJsonLimited(body, kMaxBodyDepth);
  // A body that is not a JSON object, or that ParseJsonLimited rejects, becomes an empty object,
  // so handlers read every field as missing.
  if (!parsed.value || !parsed.value->is_object()) return Json::object();
  return std::move(*parsed.value);
}

}  // namespace veldra::wifi
