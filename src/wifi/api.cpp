#include "wifi/api.h"

#include "platform/random.h"
#include "wifi/body_json.h"
#include "wifi/state_file.h"
#include "wifi/values.h"

namespace veldra::wifi {

namespace {

Response JsonResponse(int status, const Json& body) { return {status, kJsonType, DumpJson(body)}; }

Response Refuse(int status, const char* message) {
  Json body = Json::object();
  body["ok"] = false;
  body["erreur"] = message;
  return JsonResponse(status, body);
}

Json PublicAccount(Json account) {
  if (account.is_object()) {
    account.erase("sel_hex");
    account.erase("pin_hash_hex");
    account.erase("mot_de_passe_hash_hex");
  }
  return account;
}

bool HasPassword(const Json& account) { return !TextOf(account, "mot_de_passe_hash_hex").empty(); }

void Save(ApiContext& ctx) { SaveStateFile(ctx.st, ctx.data_root, ctx.report_error); }

// Queues an applied mutation for the owner's pull, bumps the revision and
// saves; answers {"ok": true[, "record"], "revision"}.
Response QueueAndAnswer(ApiContext& ctx, Json mutation, Json record) {
  ctx.st.mutations.push_back(std::move(mutation));
  ctx.st.revision += 1;
  Save(ctx);
  Json body = Json::object();
  body["ok"] = true;
  if (!record.is_null()) body["record"] = std::move(record);
  body["revision"] = ctx.st.revision;
  return JsonResponse(200, body);
}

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
  std::string login = AsciiLower(Trim(QueryValue(req.query, "identifiant")));
  const Json* account = FindAccountByLogin(ctx.st.comptes, login);
  if (!account) return Refuse(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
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

Response Rejoindre(ApiContext& ctx, const Json& in) {
  std::string code = Trim(TextOf(in, "code"));
  Json* invitation = nullptr;
  for (auto& inv : ctx.st.invitations) {
    const Json* c = Member(inv, "code");
    if (c && c->is_string() && c->get_ref<const std::string&>() == code) {
      invitation = &inv;
      break;
    }
  }
  if (!invitation) return Refuse(404, "Code d'invitation introuvable sur l'appareil maître.");
  if (TextOf(*invitation, "statut") == "consommee") {
    return Refuse(400, "Cette invitation a déjà été utilisée.");
  }
  std::optional<std::uint64_t> expire = NonNegative(Member(*invitation, "expire_le_ms"));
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
  body["role"] = (role && role->is_string()) ? role->get<std::string>() : std::string("operateur");
  body["premier_acces"] = IsTrue(*account, "premier_acces");
  body["a_mot_de_passe"] = HasPassword(*account);
  body["sel_hex"] = TextOf(*account, "sel_hex");
  return JsonResponse(200, body);
}

Response Login(ApiContext& ctx, const Json& in) {
  std::string login = AsciiLower(Trim(TextOf(in, "identifiant")));
  std::string code = Trim(TextOf(in, "code_invite"));

  Json* account = FindAccountByLogin(ctx.st.comptes, login);
  if (!account) return Refuse(401, "Identifiant introuvable sur l'appareil maître.");
  if (!IsTrue(*account, "actif")) {
    return Refuse(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");
  }
  std::string pin = TextOf(in, "pin_hash_hex");
  if (pin.empty() || !ConstantTimeEquals(pin, TextOf(*account, "pin_hash_hex"))) {
    return Refuse(401, "Code PIN incorrect.");
  }
  std::string stored_password = TextOf(*account, "mot_de_passe_hash_hex");
  if (!stored_password.empty() &&
      !ConstantTimeEquals(TextOf(in, "mot_de_passe_hash_hex"), stored_password)) {
    return Refuse(401, "Mot de passe incorrect.");
  }
  if (IsTrue(*account, "premier_acces")) {
    std::string sel = TextOf(in, "nouveau_sel_hex");
    std::string new_pin = TextOf(in, "nouveau_pin_hash_hex");
    std::string new_password = TextOf(in, "nouveau_mdp_hash_hex");
    if (sel.empty() || new_pin.empty() || new_password.empty()) {
      return Refuse(400,
                    "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ "
                    "caractères) et votre nouveau PIN à 6 chiffres.");
    }
    (*account)["sel_hex"] = sel;
    (*account)["pin_hash_hex"] = new_pin;
    (*account)["mot_de_passe_hash_hex"] = new_password;
    (*account)["premier_acces"] = false;
    ctx.st.comptes_modifies = true;
  }
  if (!code.empty()) {
    bool any = false;
    for (auto& inv : ctx.st.invitations) {
      const Json* c = Member(inv, "code");
      if (c && c->is_string() && c->get_ref<const std::string&>() == code) {
        inv["statut"] = "consommee";
        any = true;
      }
    }
    if (any) ctx.st.invitations_modifiees = true;
  }

  std::optional<std::string> token = platform::SecureRandomHex(32);
  if (!token) throw std::runtime_error("random source unavailable");
  Json session = NewSession(*account, Member(in, "device_label"), ctx.now, *token);
  ctx.st.sessions.push_back(session);
  Save(ctx);

  Json body = Json::object();
  body["ok"] = true;
  body["token"] = *token;
  body["compte"] = PublicAccount(*account);
  body["structure"] = ctx.st.structure;
  body["revision"] = ctx.st.revision;
  return JsonResponse(200, body);
}

Response Snapshot(ApiContext& ctx, const Request& req) {
  SessionCheck check = ValidateSession(ctx.st, req.token, ctx.now);
  if (check.status != 200) return Refuse(check.status, check.message.c_str());
  auto& cache = ctx.st.text_cache;
  if (cache.epoch != ctx.st.content_epoch) {
    cache.structure = DumpJson(ctx.st.structure);
    cache.tables = DumpJson(ctx.st.tables);
    cache.tombstones = DumpJson(ctx.st.tombstones);
    cache.epoch = ctx.st.content_epoch;
  }
  // Assembled by hand so the (large) tables are not copied into a new value.
  std::string body;
  body.reserve(cache.tables.size() + cache.structure.size() + cache.tombstones.size() + 512);
  body += "{\"ok\":true,\"revision\":";
  body += std::to_string(ctx.st.revision);
  body += ",\"structure\":";
  body += cache.structure;
  body += ",\"compte\":";
  body += DumpJson(PublicAccount(check.account));
  body += ",\"tables\":";
  body += cache.tables;
  body += ",\"tombstones\":";
  body += cache.tombstones;
  body += '}';
  return {200, kJsonType, std::move(body)};
}

void RemoveTombstones(Json& tombstones, const std::string& table, const std::string& id) {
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
  SessionCheck check = ValidateSession(ctx.st, req.token, ctx.now);
  if (check.status != 200) return Refuse(check.status, check.message.c_str());
  std::string role = TextOf(check.account, "role");
  if (role.empty()) role = "lecteur";
  std::string author = TextOf(check.account, "identifiant");
  if (author.empty()) author = "collab";

  std::string type = TextOf(in, "type");
  if (role == "lecteur") return Refuse(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && role == "operateur") {
    return Refuse(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  std::string table = TextOf(in, "table");
  std::string op_uuid = TextOf(in, "op_uuid");
  if (table.empty() || op_uuid.empty()) {
    return Refuse(400, "Paramètres de mutation incomplets (table/op_uuid).");
  }
  if (OpAlreadyApplied(ctx.st, op_uuid)) {
    Json body = Json::object();
    body["ok"] = true;
    body["idempotent"] = true;
    body["revision"] = ctx.st.revision;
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

    Json& arr = ctx.st.tables[table];
    // A member the owner sent as something else than an array cannot hold
    // records; it becomes one.
    if (!arr.is_array()) arr = Json::array();
    Json* existing = nullptr;
    for (auto& e : arr) {
      if (TextOf(e, "id") == id) {
        existing = &e;
        break;
      }
    }
    std::uint64_t version = 1;
    std::string created = now;
    if (existing) {
      std::uint64_t current = NonNegative(Member(*existing, "version_enregistrement")).value_or(1);
      if (base && !forced && *base < current) {
        Json body = Json::object();
        body["ok"] = false;
        body["conflit"] = true;
        body["erreur"] = "Conflit de version : cette fiche a été modifiée ailleurs.";
        body["current"] = *existing;
        body["revision"] = ctx.st.revision;
        return JsonResponse(409, body);
      }
      version = std::max(current, base.value_or(current));
      // At the top of the range the version stays there rather than wrapping
      // to 0, which every later base would pass unchecked.
      if (version < UINT64_MAX) ++version;
      if (const Json* c = Member(*existing, "cree_le"); c && c->is_string()) {
        created = c->get<std::string>();
      }
    }
    Json record = std::move(*record_in);
    record["version_enregistrement"] = version;
    record["op_uuid"] = op_uuid;
    record["cree_le"] = created;
    record["modifie_le"] = now;
    record["est_formation"] = false;
    if (existing) {
      *existing = record;
    } else {
      arr.push_back(record);
    }
    RemoveTombstones(ctx.st.tombstones, table, id);
    ++ctx.st.content_epoch;
    RememberOp(ctx.st, op_uuid, /*trim=*/true);

    Json mutation = Json::object();
    mutation["op_uuid"] = op_uuid;
    mutation["type"] = "upsert";
    mutation["table"] = table;
    mutation["record"] = record;
    mutation["utilisateur"] = author;
    return QueueAndAnswer(ctx, std::move(mutation), std::move(record));
  }

  if (type == "delete") {
    std::string id = TextOf(in, "id");
    if (id.empty()) return Refuse(400, "Identifiant à supprimer manquant.");
    // Looked up by the whole name: a table name may hold a NUL character.
    if (auto it = ctx.st.tables.find(table); it != ctx.st.tables.end() && it->is_array()) {
      Json* arr = &*it;
      Json kept = Json::array();
      for (auto& e : *arr) {
        if (TextOf(e, "id") != id) kept.push_back(std::move(e));
      }
      *arr = std::move(kept);
    }
    RemoveTombstones(ctx.st.tombstones, table, id);
    Json tombstone = Json::object();
    tombstone["table"] = table;
    tombstone["id"] = id;
    tombstone["deleted_at"] = now;
    tombstone["deleted_by"] = author;
    ctx.st.tombstones.push_back(std::move(tombstone));
    ++ctx.st.content_epoch;
    RememberOp(ctx.st, op_uuid, /*trim=*/false);

    Json mutation = Json::object();
    mutation["op_uuid"] = op_uuid;
    mutation["type"] = "delete";
    mutation["table"] = table;
    mutation["id"] = id;
    mutation["utilisateur"] = author;
    return QueueAndAnswer(ctx, std::move(mutation), nullptr);
  }

  return Refuse(400, "Type de mutation inconnu.");
}

Response Logout(ApiContext& ctx, const Request& req) {
  RevokeToken(ctx.st, req.token);
  Save(ctx);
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
    if (method == e.method && path == e.path) return e.route;
  }
  return std::nullopt;
}

bool RouteReadsBody(ApiRoute route) {
  return route == ApiRoute::kRejoindre || route == ApiRoute::kLogin || route == ApiRoute::kMutate;
}

Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req) {
  return HandleApi(ctx, route, req, RouteReadsBody(route) ? ParseBody(req.body) : Json::object());
}

Response HandleApi(ApiContext& ctx, ApiRoute route, const Request& req, Json body) {
  switch (route) {
    case ApiRoute::kInfo: return Info(ctx);
    case ApiRoute::kSalt: return Salt(ctx, req);
    case ApiRoute::kRejoindre: return Rejoindre(ctx, body);
    case ApiRoute::kLogin: return Login(ctx, body);
    case ApiRoute::kSnapshot: return Snapshot(ctx, req);
    case ApiRoute::kMutate: return Mutate(ctx, req, std::move(body));
    case ApiRoute::kLogout: return Logout(ctx, req);
  }
  return Refuse(500, "Route inconnue.");
}

Json TakePullReport(WifiState& st, std::int64_t now) {
  Json report = Json::object();
  report["mutations"] = std::move(st.mutations);
  st.mutations = Json::array();
  report["comptes_maj"] = st.comptes_modifies ? st.comptes : Json(nullptr);
  st.comptes_modifies = false;
  report["invitations_maj"] = st.invitations_modifiees ? st.invitations : Json(nullptr);
  st.invitations_modifiees = false;
  report["sessions"] = ActiveSessions(st, now);
  report["revision"] = st.revision;
  return report;
}

Json ParseBody(std::string_view body) {
  // Deep nesting would make later copies and serialisation recurse without
  // bound; real records are flat.
  std::optional<Json> parsed = ParseJsonLinear(body, kMaxBodyDepth);
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(*parsed);
}

}  // namespace veldra::wifi
