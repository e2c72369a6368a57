/*
 * Holds the server's working state and the rules over it: the owner's snapshot, the collaborators'
 * queued writes, sessions and applied operation identifiers. ApplySnapshot replaces the parts a
 * snapshot carries, replays the queue onto the new tables and resets each replaced part's
 * published text, which the Publish helpers rebuild on the next read. A token is found through a
 * position hint checked against the session, then ValidateSession applies revocation, expiry, idle
 * and account checks. RememberOp with ForgetOp, and QueueMutation with UnqueueLast, pair up so a
 * write can be taken back.
 */
#include "wifi/state.h"

#include "common/utf8.h"
#include "wifi/values.h"

namespace veldra::wifi {

// Built by hand so the record's stored text goes in unchanged. The keys always come in the same
// order, and every type other than "upsert" writes an id.
std::string MutationText(const QueuedMutation& m) {
  std::string out;
  out.reserve(96 + m.op_uuid.size() + m.table.size() + m.utilisateur.size() + m.id.size() +
              (m.record.text ? m.record.text->size() : 0));
  out += "{\"op_uuid\":";
  out += DumpJson(Json(m.op_uuid));
  out += ",\"type\":";
  out += DumpJson(Json(m.type));
  out += ",\"table\":";
  out += DumpJson(Json(m.table));
  if (m.type == "upsert") {
    out += ",\"record\":";
    out += m.record.text ? *m.record.text : std::string("null");
  } else {
    out += ",\"id\":";
    out += DumpJson(Json(m.id));
  }
  out += ",\"utilisateur\":";
  out += DumpJson(Json(m.utilisateur));
  out += '}';
  return out;
}

// Only an "upsert" with an object record or a "delete" comes back. Any other type, or an upsert
// whose record is missing or not an object, gives nothing.
std::optional<QueuedMutation> MutationFromJson(const Json& m) {
  QueuedMutation q;
  q.op_uuid = TextOf(m, "op_uuid");
  q.type = TextOf(m, "type");
  q.table = TextOf(m, "table");
  q.utilisateur = TextOf(m, "utilisateur");
  if (q.type == "upsert") {
    const Json* record = Member(m, "record");
    if (!record || !record->is_object()) return std::nullopt;
    q.record = StoreRecord(*record);
  } else if (q.type == "delete") {
    q.id = TextOf(m, "id");
  } else {
    return std::nullopt;
  }
  return q;
}

void ReplayMutation(Tables& tables, const QueuedMutation& m) {
  // The named table is made an array (created when missing) either way.
  tables.Writable(m.table);
  if (m.type == "upsert") {
    tables.Upsert(m.table, m.record);
  } else if (m.type == "delete") {
    tables.Remove(m.table, m.id);
  }
}

ParsedJson ParseSnapshot(std::string_view text) { return ParseJsonLimited(text, kMaxSnapshotDepth); }

// Parts are moved out of the snapshot, and an absent or mistyped part leaves the current one.
// Accounts and invitations are replaced only while no local change is pending, since those changes
// win until the owner pulls them. The revision rises by one on every call, even when nothing was
// replaced.
void ApplySnapshot(WifiState& st, Json s) {
  auto text = [&](const char* key, std::string& field) {
    Json* v = Member(s, key);
    if (v && v->is_string()) field = std::move(v->get_ref<std::string&>());
  };
  text("app_nom", st.app_nom);
  text("app_version", st.app_version);
  text("identifiant_paquet", st.identifiant_paquet);

  if (Json* v = Member(s, "structure"); v && v->is_object()) {
    st.structure = std::move(*v);
    // The next PublishedStructure serialises the new value, while a reader already holding the old
    // shared text keeps it.
    st.published.structure.reset();
  }

  if (Json* v = Member(s, "comptes"); v && v->is_array() && !st.comptes_modifies) {
    st.comptes = std::move(*v);
    // Every session whose account is gone or no longer "actif" is revoked at once, before its next
    // request.
    for (auto& session : st.sessions) {
      std::string compte_id = TextOf(session, "compte_id");
      const Json* account = FindAccountById(st.comptes, compte_id);
      if (!account || !IsTrue(*account, "actif")) session["revoquee"] = true;
    }
  }

  if (Json* v = Member(s, "invitations"); v && v->is_array() && !st.invitations_modifiees) {
    st.invitations = std::move(*v);
  }

  if (Json* v = Member(s, "tables"); v && v->is_object()) {
    Tables tables = Tables::FromJson(*v);
    *v = Json();  // the parsed copy is no longer needed: free it before the replay
    for (const auto& m : st.mutations) ReplayMutation(tables, m);
    st.tables = std::move(tables);
    st.published.tables.reset();
  }

  if (Json* v = Member(s, "tombstones"); v && v->is_array()) {
    st.tombstones = std::move(*v);
    st.published.tombstones.reset();
  }

  st.revision += 1;
}

namespace {

// Builds only when the slot is empty, so every reader shares one serialisation until a change
// resets the slot.
const SharedText& Publish(SharedText& slot, const auto& make) {
  if (!slot) slot = std::make_shared<const std::string>(make());
  return slot;
}

}  // namespace

const SharedText& PublishedStructure(WifiState& st) {
  return Publish(st.published.structure, [&] { return DumpJson(st.structure); });
}

const SharedText& PublishedTables(WifiState& st) {
  return Publish(st.published.tables, [&] { return st.tables.Text(); });
}

const SharedText& PublishedTombstones(WifiState& st) {
  return Publish(st.published.tombstones, [&] { return DumpJson(st.tombstones); });
}

static bool IdIs(const Json& element, std::string_view id) {
  const Json* v = Member(element, "id");
  return v && v->is_string() && v->get_ref<const std::string&>() == id;
}

Json* FindAccountById(Json& comptes, std::string_view id) {
  if (id.empty() || !comptes.is_array()) return nullptr;
  for (auto& a : comptes) {
    if (IdIs(a, id)) return &a;
  }
  return nullptr;
}

// Stored identifiants are lower-cased but the key is used as given, so callers pass it already
// lower-cased. The first match wins.
Json* FindAccountByLogin(Json& comptes, std::string_view lowered) {
  if (lowered.empty() || !comptes.is_array()) return nullptr;
  for (auto& a : comptes) {
    const Json* v = Member(a, "identifiant");
    if (v && v->is_string() && AsciiLower(v->get_ref<const std::string&>()) == lowered) return &a;
  }
  return nullptr;
}

// A missing or non-text role becomes "operateur". Expiry is fixed at login: now = 1 000 gives
// expire_le_ms = 86 401 000, and idle time counts from the same now.
Json NewSession(const Json& account, const Json* device_label, std::int64_t now,
                const std::string& token) {
  std::string role = TextOf(account, "role");
  const Json* role_v = Member(account, "role");
  if (!role_v || !role_v->is_string()) role = "operateur";
  std::string label = (device_label && device_label->is_string())
                          ? FirstChars(device_label->get_ref<const std::string&>(), 80)
                          : std::string("Appareil collaborateur");
  Json s = Json::object();
  s["token"] = token;
  s["compte_id"] = TextOf(account, "id");
  s["identifiant"] = TextOf(account, "identifiant");
  s["nom_complet"] = TextOf(account, "nom_complet");
  s["role"] = role;
  s["device_label"] = label;
  s["cree_le_ms"] = now;
  s["derniere_activite_ms"] = now;
  s["expire_le_ms"] = now + kSessionLifetimeMs;
  s["revoquee"] = false;
  return s;
}

// Removal runs while the account still holds at least kSessionsPerAccount (20). It first removes
// only dead sessions from the front, where appending puts the oldest, and then any of them.
// Example: 20 stored with 3 dead loses just the first dead one, and 22 live ones lose their 3
// oldest.
void AddSession(WifiState& st, Json session, std::int64_t now) {
  const std::string compte_id = TextOf(session, "compte_id");
  auto same_account = [&](const Json& s) { return TextOf(s, "compte_id") == compte_id; };
  std::size_t stored = 0;
  for (const auto& s : st.sessions) stored += same_account(s);
  // Dead sessions go first, oldest first; then the oldest live ones.
  for (bool dead_only : {true, false}) {
    // After an erase, i stays where it is because the next session has moved into that position.
    for (std::size_t i = 0; i < st.sessions.size() && stored >= kSessionsPerAccount;) {
      const Json& s = st.sessions[i];
      if (same_account(s) && (!dead_only || !SessionIsActive(s, now))) {
        st.sessions.erase(st.sessions.begin() + static_cast<std::ptrdiff_t>(i));
        --stored;
      } else {
        ++i;
      }
    }
  }
  st.sessions.push_back(std::move(session));
}

// A missing activity time counts as idle since time zero, which is past the limit for any real
// clock. A time ahead of now counts as no idle time.
static std::int64_t IdleTime(const Json& session, std::int64_t now) {
  std::optional<std::uint64_t> last = NonNegative(Member(session, "derniere_activite_ms"));
  if (!last) return now;
  if (*last > static_cast<std::uint64_t>(now)) return 0;
  return now - static_cast<std::int64_t>(*last);
}

// A missing expiry counts as 0. The comparison is strict, so a session is still accepted at
// exactly its expiry millisecond, and a negative now expires nothing.
static bool ExpiresBefore(const Json& session, std::int64_t now) {
  std::uint64_t expire = NonNegative(Member(session, "expire_le_ms")).value_or(0);
  return now >= 0 && expire < static_cast<std::uint64_t>(now);
}

static bool HoldsToken(const Json& session, std::string_view token) {
  const Json* t = Member(session, "token");
  return t && t->is_string() && !t->get_ref<const std::string&>().empty() &&
         ConstantTimeEquals(t->get_ref<const std::string&>(), token);
}

// The hint counts only when it is in range and that session holds the token. Otherwise a scan
// finds the first holder and rebuilds the map from every text token; emplace keeps a duplicated
// token's first position, as the scan does. An unknown token leaves the map as it was.
std::optional<std::size_t> FindSession(WifiState& st, std::string_view token) {
  if (token.empty()) return std::nullopt;
  auto hint = st.session_positions.find(std::string(token));
  if (hint != st.session_positions.end() && hint->second < st.sessions.size() &&
      HoldsToken(st.sessions[hint->second], token)) {
    return hint->second;
  }
  // Unknown here, or the sessions moved since: the first holder, by a scan.
  for (std::size_t i = 0; i < st.sessions.size(); ++i) {
    if (!HoldsToken(st.sessions[i], token)) continue;
    st.session_positions.clear();
    for (std::size_t j = 0; j < st.sessions.size(); ++j) {
      const Json* t = Member(st.sessions[j], "token");
      if (t && t->is_string()) st.session_positions.emplace(t->get<std::string>(), j);
    }
    return i;
  }
  return std::nullopt;
}

// The checks run in this order: revoked, expired, idle, account missing, account not actif.
// Expiry, idleness and an inactive account also mark the session revoked, but a missing account
// does not. Idle example: last activity 0 passes at now 300 000 and is refused at now 300 001.
// Success moves the activity time and flags the sessions for a later save.
SessionCheck ValidateSession(WifiState& st, std::string_view token, std::int64_t now) {
  SessionCheck r;
  auto refuse = [&](const char* message) {
    r.status = 401;
    r.message = message;
    return r;
  };
  if (token.empty()) return refuse("Jeton de session manquant.");
  std::optional<std::size_t> position = FindSession(st, token);
  if (!position) return refuse("Session inconnue ou expirée.");
  r.index = *position;
  Json* session = &st.sessions[*position];
  if (IsTrue(*session, "revoquee")) return refuse("Session révoquée par le Propriétaire.");
  if (ExpiresBefore(*session, now)) {
    (*session)["revoquee"] = true;
    return refuse("Session expirée (durée maximale de 24 heures atteinte).");
  }
  if (IdleTime(*session, now) > kSessionIdleMs) {
    (*session)["revoquee"] = true;
    return refuse("Session expirée après 5 minutes d'inactivité.");
  }
  const Json* account = FindAccountById(st.comptes, TextOf(*session, "compte_id"));
  if (!account) return refuse("Compte collaborateur introuvable.");
  if (!IsTrue(*account, "actif")) {
    (*session)["revoquee"] = true;
    return refuse("Ce compte a été révoqué par le Propriétaire.");
  }
  (*session)["derniere_activite_ms"] = now;
  st.sessions_activity_pending = true;
  r.account = *account;
  return r;
}

// Unlike FindSession, which stops at the first holder, every session carrying the token is marked.
bool RevokeToken(WifiState& st, std::string_view token) {
  if (token.empty()) return false;
  bool any = false;
  for (auto& s : st.sessions) {
    const Json* t = Member(s, "token");
    if (t && t->is_string() && ConstantTimeEquals(t->get_ref<const std::string&>(), token)) {
      s["revoquee"] = true;
      any = true;
    }
  }
  return any;
}

// Expiry is inclusive here, so a session is inactive from its expiry millisecond on. Nothing here
// marks a session revoked.
bool SessionIsActive(const Json& s, std::int64_t now) {
  if (IsTrue(s, "revoquee")) return false;
  std::optional<std::uint64_t> expire = NonNegative(Member(s, "expire_le_ms"));
  if (!expire || (now >= 0 && *expire <= static_cast<std::uint64_t>(now))) return false;
  return IdleTime(s, now) <= kSessionIdleMs;
}

Json ActiveSessions(const WifiState& st, std::int64_t now) {
  Json out = Json::array();
  for (const auto& s : st.sessions) {
    if (SessionIsActive(s, now)) out.push_back(s);
  }
  return out;
}

// The list is cut to kAppliedOpsKept from the front only when trim is set; without it, the list
// can grow past that. Example: with 1 000 held, a trimmed call drops one, which is returned for
// ForgetOp.
std::vector<std::string> RememberOp(WifiState& st, const std::string& op_uuid, bool trim) {
  st.applied_op_uuids.push_back(op_uuid);
  st.applied_index.insert(op_uuid);
  std::vector<std::string> dropped;
  if (trim) {
    while (st.applied_op_uuids.size() > kAppliedOpsKept) {
      st.applied_index.erase(st.applied_op_uuids.front());
      dropped.push_back(std::move(st.applied_op_uuids.front()));
      st.applied_op_uuids.pop_front();
    }
  }
  return dropped;
}

// Undoes only the latest RememberOp, so no other identifier may be remembered in between. Pushing
// the dropped ones from the back keeps their original order.
void ForgetOp(WifiState& st, std::vector<std::string> dropped) {
  if (!st.applied_op_uuids.empty()) {
    st.applied_index.erase(st.applied_op_uuids.back());
    st.applied_op_uuids.pop_back();
  }
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    st.applied_index.insert(*it);
    st.applied_op_uuids.push_front(std::move(*it));
  }
  // An identifier listed twice is still applied.
  for (const auto& op : st.applied_op_uuids) st.applied_index.insert(op);
}

void IndexAppliedOps(WifiState& st) {
  st.applied_index.clear();
  st.applied_index.insert(st.applied_op_uuids.begin(), st.applied_op_uuids.end());
}

bool OpAlreadyApplied(const WifiState& st, std::string_view op_uuid) {
  return st.applied_index.count(std::string(op_uuid)) > 0;
}

// Example: a 36-byte op_uuid, 6-byte table, 4-byte utilisateur and 100-byte record give 64 + 146 =
// 210.
std::size_t QueuedSize(const QueuedMutation& m) {
  return 64 + m.op_uuid.size() + m.table.size() + m.id.size() + m.utilisateur.size() +
         (m.record.text ? m.record.text->size() : 0);
}

void QueueMutation(WifiState& st, QueuedMutation m) {
  st.queued_bytes += QueuedSize(m);
  st.mutations.push_back(std::move(m));
}

// Removes the newest write only. The subtraction is capped so queued_bytes stops at zero.
void UnqueueLast(WifiState& st) {
  if (st.mutations.empty()) return;
  st.queued_bytes -= std::min(st.queued_bytes, QueuedSize(st.mutations.back()));
  st.mutations.pop_back();
}

}  // namespace veldra::wifi
