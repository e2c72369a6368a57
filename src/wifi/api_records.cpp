// The routes of a session: the working copy and the writes, queued for the
// owner's pull and appended to the promise log.
#include <functional>

#include "wifi/api_parts.h"
#include "wifi/values.h"

namespace veldra::wifi {

// Roles by allow-list: a role text the server does not know reads only.
bool MayWrite(std::string_view role) {
  return role == "proprietaire" || role == "gestionnaire" || role == "operateur";
}
bool MayDelete(std::string_view role) { return role == "proprietaire" || role == "gestionnaire"; }
// A write goes ahead only with room in the queue and a log to append to.
static std::optional<Response> Admit(ApiContext& ctx, std::size_t bytes) {
  WifiState& st = ctx.st;
  if (st.mutations.size() >= st.queue_limit || st.queued_bytes + bytes > st.queue_limit_bytes) {
    return Refuse(503, kQueueFull);
  }
  if (std::string error = EnsurePromiseLog(st, Store(ctx)); !error.empty()) return NotSaved(error);
  return std::nullopt;
}

// Records an applied write (operation identifier, queue, revision) and
// appends it to the log; its answer waits for the sync that covers it.
// `undo_change` takes the change to the tables back should that sync fail.
static void Commit(ApiContext& ctx, QueuedMutation m, bool trim, std::function<void()> undo_change) {
  WifiState& st = ctx.st;
  std::vector<std::string> dropped = RememberOp(st, m.op_uuid, trim);
  st.revision += 1;
  const std::string record = MutationRecord(m, st.revision);
  QueueMutation(st, std::move(m));
  ctx.wait_for = st.log->Append(record, [&st, dropped = std::move(dropped), undo_change = std::move(undo_change)] {
    undo_change();
    UnqueueLast(st);
    ForgetOp(st, dropped);
    st.revision -= 1;
    st.published.tables.reset();
    st.published.tombstones.reset();
  });
  const StateStore store = Store(ctx);
  (void)CompactIfLarge(st, store);  // on failure the log simply goes on
  SaveSessionsIfDue(st, store, ctx.now);
}
static SharedText Text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

Response Snapshot(ApiContext& ctx, const Request& req) {
  SessionCheck check = ValidateSession(ctx.st, req.token, ctx.now);
  if (check.status != 200) return Refuse(check.status, check.message);
  static const SharedText kTombstones = Text(",\"tombstones\":");
  static const SharedText kClose = Text("}");
  // The large parts are made once per change and shared by every reader;
  // only the account differs from one answer to the next.
  Response r{200, kJsonType, "{\"ok\":true,\"revision\":" + std::to_string(ctx.st.revision) + ",\"structure\":"};
  r.shared = {PublishedStructure(ctx.st),
              Text(",\"compte\":" + DumpJson(PublicAccount(check.account)) + ",\"tables\":"),
              PublishedTables(ctx.st),
              kTombstones,
              PublishedTombstones(ctx.st),
              kClose};
  return r;
}

// Removes this record's tombstones and hands them back (for an undo).
static Json TakeTombstones(Json& tombstones, const std::string& table, const std::string& id) {
  Json taken = Json::array();
  if (!tombstones.is_array()) {
    tombstones = Json::array();
    return taken;
  }
  Json kept = Json::array();
  for (auto& t : tombstones) {
    // table and id are never empty here, so a missing member never matches.
    if (TextOf(t, "table") == table && TextOf(t, "id") == id) {
      taken.push_back(std::move(t));
    } else {
      kept.push_back(std::move(t));
    }
  }
  tombstones = std::move(kept);
  return taken;
}

static void PutTombstonesBack(Json& tombstones, Json taken) {
  if (!tombstones.is_array()) tombstones = Json::array();
  for (auto& t : taken) tombstones.push_back(std::move(t));
}

Response Mutate(ApiContext& ctx, const Request& req, Json in) {
  WifiState& st = ctx.st;
  SessionCheck check = ValidateSession(st, req.token, ctx.now);
  if (check.status != 200) return Refuse(check.status, check.message);
  std::string role = TextOf(check.account, "role");
  std::string author = TextOf(check.account, "identifiant");
  if (author.empty()) author = "collab";

  std::string type = TextOf(in, "type");
  if (!MayWrite(role)) return Refuse(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && !MayDelete(role)) {
    return Refuse(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  std::string table = TextOf(in, "table");
  std::string op_uuid = TextOf(in, "op_uuid");
  if (table.empty() || op_uuid.empty()) {
    return Refuse(400, "Paramètres de mutation incomplets (table/op_uuid).");
  }
  if (OpAlreadyApplied(st, op_uuid)) {
    Json body = Json::object();
    body["ok"] = true;
    body["idempotent"] = true;
    body["revision"] = st.revision;
    return JsonResponse(200, body);
  }
  const std::string now = IsoUtcMs(ctx.now);
  if (type == "upsert" || type == "delete") {
    // The body's size stands for the record's: no second serialisation.
    if (auto refused = Admit(ctx, 64 + req.body.size())) return *refused;
  }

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
      if (base && !forced && *base < current) {
        Json body = Json::object();
        body["ok"] = false;
        body["conflit"] = true;
        body["erreur"] = "Conflit de version : cette fiche a été modifiée ailleurs.";
        body["current"] = LoadRecord(*existing);
        body["revision"] = st.revision;
        return JsonResponse(409, body);
      }
      version = std::max(current, base.value_or(current));
      // At the top of the range the version stays there rather than wrapping
      // to 0, which every later base would pass unchecked.
      if (version < UINT64_MAX) ++version;
      if (existing->cree_le) created = *existing->cree_le;
    }
    Json& record = *record_in;
    record["version_enregistrement"] = version;
    record["op_uuid"] = op_uuid;
    record["cree_le"] = created;
    record["modifie_le"] = now;
    record["est_formation"] = false;
    StoredRecord stored = StoreRecord(record);
    in = Json();  // the parsed body is no longer needed

    std::optional<StoredRecord> before;
    if (existing) before = *existing;
    st.tables.Upsert(table, stored);
    Json tombstones = TakeTombstones(st.tombstones, table, id);
    st.published.tables.reset();
    st.published.tombstones.reset();
    Commit(ctx, {op_uuid, "upsert", table, stored, {}, author}, /*trim=*/true,
           [&st, table, id, before = std::move(before), tombstones = std::move(tombstones)]() mutable {
             if (before) {
               st.tables.Upsert(table, std::move(*before));
             } else {
               st.tables.Remove(table, id);
             }
             PutTombstonesBack(st.tombstones, std::move(tombstones));
           });
    return {200, kJsonType,
            "{\"ok\":true,\"record\":" + *stored.text + ",\"revision\":" + std::to_string(st.revision) + "}"};
  }

  if (type == "delete") {
    std::string id = TextOf(in, "id");
    if (id.empty()) return Refuse(400, "Identifiant à supprimer manquant.");
    // Looked up by the whole name: a table name may hold a NUL character.
    auto records = st.tables.Take(table, id);
    Json tombstones = TakeTombstones(st.tombstones, table, id);
    Json tombstone = Json::object();
    tombstone["table"] = table;
    tombstone["id"] = id;
    tombstone["deleted_at"] = now;
    tombstone["deleted_by"] = author;
    st.tombstones.push_back(std::move(tombstone));
    st.published.tables.reset();
    st.published.tombstones.reset();
    Commit(ctx, {op_uuid, "delete", table, {}, id, author}, /*trim=*/false,
           [&st, table, records = std::move(records), tombstones = std::move(tombstones)]() mutable {
             if (st.tombstones.is_array() && !st.tombstones.empty()) st.tombstones.erase(st.tombstones.size() - 1);
             st.tables.PutBack(table, std::move(records));
             PutTombstonesBack(st.tombstones, std::move(tombstones));
           });
    Json body = Json::object();
    body["ok"] = true;
    body["revision"] = st.revision;
    return JsonResponse(200, body);
  }

  return Refuse(400, "Type de mutation inconnu.");
}

}  // namespace veldra::wifi
