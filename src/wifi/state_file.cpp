/*
 * Stores the Wi-Fi state in a folder per package under the given root: a state file naming the
 * current promise-log generation, a sessions file, and promise logs holding one record per line.
 * SavePromises folds the log by writing a new log that holds the whole queue, then the state file
 * naming it, then switching to it and removing the old one. CompactIfLarge and EnsurePromiseLog
 * decide when that happens. RestoreStateFile reverses this at start-up, replaying the named log up
 * to its last whole line. Each failure is reported and also returned as text, with "" meaning
 * success.
 */
#include "wifi/state_file.h"

#include <iostream>
#include <system_error>

#include "common/file_names.h"
#include "platform/file_append.h"
#include "platform/file_replace.h"
#include "platform/memory.h"
#include "platform/read_file.h"
#include "wifi/body_json.h"
#include "wifi/log_records.h"

namespace veldra::wifi {

namespace fs = std::filesystem;

namespace {

// No root, or an empty one, stores nothing. Otherwise the folder is root/VELDRA/ plus the package
// identifier passed through SanitizeFileName.
std::optional<fs::path> Folder(const std::optional<fs::path>& root, const std::string& identifiant_paquet) {
  if (!root || root->empty()) return std::nullopt;
  return *root / "VELDRA" / SanitizeFileName(identifiant_paquet, "com.veldra.app");
}

// The line goes to the caller's callback when one is set, and otherwise to standard error.
void Report(const ErrorReport& report, const fs::path& path, const std::string& why) {
  const std::string line = "Sauvegarde de l'état Wi-Fi impossible (" + path.string() + ") : " + why +
                           " ; nouvel essai au prochain changement.";
  if (report) {
    report(line);
  } else {
    std::cerr << line << std::endl;
  }
}

// "" once written or without a path; the reported failure otherwise.
std::string Write(const std::optional<fs::path>& path, const std::string& text, const ErrorReport& report) {
  // No path counts as success. The file is replaced whole with owner-only access, and an empty
  // error text becomes "erreur d'écriture" so that a failure never comes back as "".
  if (!path) return {};
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) {
    Report(report, *path, ec.message());
    return ec.message();
  }
  const platform::IoError written = platform::ReplaceFile(*path, text, platform::FileAccess::kOwnerOnly);
  if (!written.ok()) {
    Report(report, *path, written.text);
    return written.text.empty() ? std::string("erreur d'écriture") : written.text;
  }
  return {};
}

// mutations is always empty here, because the queue lives in the log named by journal. Accounts
// and invitations are written only when changed locally, and otherwise as null, which the restore
// skips, leaving them to the owner's snapshot.
std::string PromisesText(const WifiState& st, std::uint64_t journal) {
  std::string out = "{\"journal\":" + std::to_string(journal) + ",\"applied_op_uuids\":";
  Json ops = Json::array();
  for (const auto& op : st.applied_op_uuids) ops.push_back(op);
  out += DumpJson(ops);
  out += ",\"revision\":";
  out += std::to_string(st.revision);
  // The queue itself starts the next log, one record a line: read back at
  // start-up a line at a time rather than as one large document.
  out += ",\"mutations\":[],\"comptes_maj\":";
  out += st.comptes_modifies ? DumpJson(st.comptes) : std::string("null");
  out += ",\"invitations_maj\":";
  out += st.invitations_modifiees ? DumpJson(st.invitations) : std::string("null");
  out += '}';
  return out;
}

std::optional<Json> ReadJsonFile(const std::optional<fs::path>& path) {
  if (!path) return std::nullopt;
  auto text = platform::ReadRegularFile(*path);
  if (!text) return std::nullopt;
  ParsedJson parsed = ParseJsonLimited(*text, kMaxStateFileDepth);
  if (!parsed.value) return std::nullopt;
  return std::move(parsed.value);
}

// Drops revoked sessions, sessions without an integer expiry and expired ones; idleness is left to
// validation. Both integer forms a Json can hold are compared. An expiry of 5 000 at now 5 000 is
// not later, so that session is dropped.
void RestoreSessions(WifiState& st, const Json& sessions, std::int64_t now) {
  Json kept = Json::array();
  for (const auto& s : sessions) {
    if (IsTrue(s, "revoquee")) continue;
    const Json* expire = Member(s, "expire_le_ms");
    if (!expire || !expire->is_number_integer()) continue;
    bool later = expire->is_number_unsigned()
                     ? (now < 0 || expire->get<std::uint64_t>() > static_cast<std::uint64_t>(now))
                     : expire->get<std::int64_t>() > now;
    if (later) kept.push_back(s);
  }
  st.sessions = std::move(kept);
}

}  // namespace

std::optional<fs::path> StateFilePath(const std::optional<fs::path>& root, const std::string& identifiant_paquet) {
  auto folder = Folder(root, identifiant_paquet);
  if (!folder) return std::nullopt;
  return *folder / "wifi_state.json";
}

std::optional<fs::path> SessionsFilePath(const std::optional<fs::path>& root,
                                         const std::string& identifiant_paquet) {
  auto folder = Folder(root, identifiant_paquet);
  if (!folder) return std::nullopt;
  return *folder / "wifi_sessions.json";
}

// Generation 3 gives wifi_promises.3.log.
std::optional<fs::path> PromiseLogPath(const std::optional<fs::path>& root, const std::string& identifiant_paquet,
                                       std::uint64_t generation) {
  auto folder = Folder(root, identifiant_paquet);
  if (!folder) return std::nullopt;
  return *folder / ("wifi_promises." + std::to_string(generation) + ".log");
}

// One log line, which ReplayLog reads back through ReadLoggedMutation or ApplyRecord.
std::string MutationRecord(const QueuedMutation& m, std::uint64_t revision) {
  return "{\"m\":" + MutationText(m) + ",\"r\":" + std::to_string(revision) + "}";
}

// ApplyRecord replays this record as a local change to the accounts.
std::string AccountsRecord(const Json& comptes) { return "{\"comptes\":" + DumpJson(comptes) + "}"; }

std::string InvitationsRecord(const Json& invitations) {
  return "{\"invitations\":" + DumpJson(invitations) + "}";
}

// The state file always names a log that exists. The new log, with every queued write stamped with
// the current revision, is written first, and a failed state file removes it again. Only then does
// the log in memory switch and the old file go.
std::string SavePromises(WifiState& st, const StateStore& store) {
  auto folder = Folder(store.root, st.identifiant_paquet);
  if (!folder) return {};
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (ec) {
    Report(store.report, *folder, ec.message());
    return ec.message();
  }
  // The next log exists before the state file names it; should the state
  // file not be written, the current log goes on as if nothing happened.
  const std::uint64_t next = st.log->generation() + 1;
  const fs::path log_path = *PromiseLogPath(store.root, st.identifiant_paquet, next);
  std::string log_text = LogHeader(next);
  for (const auto& m : st.mutations) {
    log_text += MutationRecord(m, st.revision);
    log_text += '\n';
  }
  if (std::string error = Write(log_path, log_text, store.report); !error.empty()) return error;
  const std::string text = PromisesText(st, next);
  if (std::string error = Write(StateFilePath(store.root, st.identifiant_paquet), text, store.report);
      !error.empty()) {
    fs::remove(log_path, ec);
    return error;
  }
  const fs::path old = st.log->path();
  st.log->Use(log_path, next, log_text.size());
  // Folded again once it doubles: each record is rewritten about once.
  st.compact_log_bytes = std::max<std::uint64_t>(st.compact_min_bytes, 2 * log_text.size());
  if (!old.empty() && old != log_path) fs::remove(old, ec);  // folded in; a leftover is ignored anyway
  return {};
}

// Nothing happens until an open log reaches its threshold.
std::string CompactIfLarge(WifiState& st, const StateStore& store) {
  if (!st.log->open() || st.log->bytes() < st.compact_log_bytes) return {};
  return SavePromises(st, store);
}

// A full save starts a log only when none is open and storage has a folder.
std::string EnsurePromiseLog(WifiState& st, const StateStore& store) {
  if (st.log->open() || !Folder(store.root, st.identifiant_paquet)) return {};
  return SavePromises(st, store);
}

// Sessions and devices share one file. Only a successful write records the time and clears the
// pending flag, so a failed write stays due.
std::string SaveSessions(WifiState& st, const StateStore& store, std::int64_t now) {
  Json content = Json::object();
  content["sessions"] = st.sessions;
  content["appareils"] = DevicesJson(st);
  std::string error = Write(SessionsFilePath(store.root, st.identifiant_paquet), DumpJson(content), store.report);
  if (error.empty()) {
    st.sessions_saved_ms = now;
    st.sessions_activity_pending = false;
  }
  return error;
}

// The error is dropped here because Write has already reported it, and the next due call tries
// again.
void SaveSessionsIfDue(WifiState& st, const StateStore& store, std::int64_t now) {
  if (st.sessions_activity_pending && now - st.sessions_saved_ms >= kSessionsActivitySaveMs) {
    (void)SaveSessions(st, store, now);
  }
}

// Both writes are tried even when the first fails. The result is true only when the folder exists
// and both writes succeed.
bool SaveStateFile(WifiState& st, const std::optional<fs::path>& root, const ErrorReport& report, std::int64_t now) {
  if (!Folder(root, st.identifiant_paquet)) return false;
  const StateStore store{root, report};
  const bool sessions = SaveSessions(st, store, now).empty();
  return SavePromises(st, store).empty() && sessions;
}

namespace {

// Temporary files of replacements that a kill interrupted.
void RemoveLeftovers(const fs::path& folder) {
  // A listing error ends the walk, and removal errors are ignored.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool temp = name.rfind(".wifi_", 0) == 0 && name.size() > 4 && name.ends_with(".tmp");
    if (temp) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// Logs of other generations: already folded in, or never named by a state file.
void RemoveOtherLogs(const fs::path& folder, const fs::path& kept) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // This also removes a newer log that a crash left behind between writing that log and writing
    // the state file.
    if (name.rfind("wifi_promises.", 0) == 0 && name.ends_with(".log") && it->path() != kept) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// A record with "m" is a queued write: its identifier is remembered unless already listed, trimmed
// when it is an upsert, and the revision only rises. Any other record may carry an accounts list,
// an invitations list or both, and each replaces the current one as a local change.
void ApplyRecord(WifiState& st, Json& record) {
  if (Json* m = Member(record, "m")) {
    auto q = MutationFromJson(*m);
    if (!q) return;
    // Carried over from an earlier log, the identifier is already listed.
    if (!OpAlreadyApplied(st, q->op_uuid)) (void)RememberOp(st, q->op_uuid, q->type == "upsert");
    QueueMutation(st, std::move(*q));
    if (auto rev = NonNegative(Member(record, "r")); rev && *rev > st.revision) st.revision = *rev;
    return;
  }
  if (Json* comptes = Member(record, "comptes"); comptes && comptes->is_array()) {
    st.comptes = std::move(*comptes);
    st.comptes_modifies = true;
  }
  if (Json* invitations = Member(record, "invitations"); invitations && invitations->is_array()) {
    st.invitations = std::move(*invitations);
    st.invitations_modifiees = true;
  }
}

// Replays the log of this generation; its length up to the last whole
// record, or nothing when it is missing or not that log.
std::optional<std::uint64_t> ReplayLog(WifiState& st, const fs::path& path, std::uint64_t generation) {
  // Without this generation's exact header, nothing is replayed. Each whole line is tried as a
  // logged mutation, then as a JSON object for ApplyRecord, and a line that is neither stops the
  // replay. Example: a 20-byte header, lines of 50 and 60 bytes with their newlines, then a
  // 30-byte tail without one gives 20 + 51 + 61 = 132.
  auto text = platform::ReadRegularFile(path);
  if (!text) return std::nullopt;
  const std::string header = LogHeader(generation);
  if (text->compare(0, header.size(), header) != 0) return std::nullopt;
  std::size_t at = header.size();
  while (at < text->size()) {
    const std::size_t end = text->find('\n', at);
    if (end == std::string::npos) break;  // cut short by a crash: never answered
    if (auto logged = ReadLoggedMutation(std::string_view(*text).substr(at, end - at))) {
      QueuedMutation& q = logged->mutation;
      if (!OpAlreadyApplied(st, q.op_uuid)) (void)RememberOp(st, q.op_uuid, q.type == "upsert");
      QueueMutation(st, std::move(q));
      if (logged->revision > st.revision) st.revision = logged->revision;
      at = end + 1;
      continue;
    }
    ParsedJson parsed = ParseJsonLimited(std::string_view(*text).substr(at, end - at), kMaxStateFileDepth);
    if (!parsed.value || !parsed.value->is_object()) break;
    ApplyRecord(st, *parsed.value);
    at = end + 1;
  }
  return at;
}

}  // namespace

// Sessions and devices are restored every time. When this folder's log is already open, the queue
// in memory is current, so neither the state file nor the log is read. Otherwise the state file
// gives the generation, the applied identifiers, the revision and the local changes; the log then
// adds its writes, and the queue is replayed onto the tables.
void RestoreStateFile(WifiState& st, const std::optional<fs::path>& root, std::int64_t now) {
  const std::optional<Json> sessions_file = ReadJsonFile(SessionsFilePath(root, st.identifiant_paquet));
  const auto folder = Folder(root, st.identifiant_paquet);
  if (folder) RemoveLeftovers(*folder);
  const bool log_in_use = folder && st.log->open() && st.log->path().parent_path() == *folder;
  const std::optional<Json> saved =
      log_in_use ? std::nullopt : ReadJsonFile(StateFilePath(root, st.identifiant_paquet));

  // Sessions from their own file; a file written before they moved there
  // still holds them in wifi_state.json.
  const Json* sessions = sessions_file ? Member(*sessions_file, "sessions") : nullptr;
  // The state file's sessions are used only when the sessions file could not be read at all, not
  // when it merely lacks a list.
  if (!sessions_file && saved) sessions = Member(*saved, "sessions");
  if (sessions && sessions->is_array()) RestoreSessions(st, *sessions, now);
  if (sessions_file) {
    if (const Json* devices = Member(*sessions_file, "appareils")) RestoreDevices(st, *devices);
  }
  if (!folder || log_in_use) return;

  // Without a state file, the log of generation 0 is still looked for.
  std::uint64_t journal = 0;
  if (saved) {
    journal = NonNegative(Member(*saved, "journal")).value_or(0);
    if (const Json* ops = Member(*saved, "applied_op_uuids"); ops && ops->is_array()) {
      // The saved list replaces the current one whole, and the lookup set is rebuilt to match.
      st.applied_op_uuids.clear();
      for (const auto& op : *ops) {
        if (op.is_string()) st.applied_op_uuids.push_back(op.get<std::string>());
      }
      IndexAppliedOps(st);
    }
    if (auto rev = NonNegative(Member(*saved, "revision")); rev && *rev > st.revision) {
      st.revision = *rev;
    }
    if (const Json* queued = Member(*saved, "mutations"); queued && queued->is_array()) {
      st.mutations.clear();
      st.queued_bytes = 0;
      for (const auto& m : *queued) {
        if (auto q = MutationFromJson(m)) QueueMutation(st, std::move(*q));
      }
    }
    if (const Json* comptes = Member(*saved, "comptes_maj"); comptes && comptes->is_array()) {
      st.comptes = *comptes;
      st.comptes_modifies = true;
    }
    if (const Json* invitations = Member(*saved, "invitations_maj"); invitations && invitations->is_array()) {
      st.invitations = *invitations;
      st.invitations_modifiees = true;
    }
  }
  // Counted before the log replay, so the check below can see whether the log added writes.
  const std::size_t from_file = st.mutations.size();
  const fs::path log_path = *PromiseLogPath(root, st.identifiant_paquet, journal);
  const std::optional<std::uint64_t> kept = ReplayLog(st, log_path, journal);
  // Collaborators keep seeing their writes that the owner has not pulled.
  if (saved || st.mutations.size() > from_file) {
    for (const auto& m : st.mutations) ReplayMutation(st.tables, m);
    st.published.tables.reset();
  }
  RemoveOtherLogs(*folder, log_path);
  platform::ReleaseFreeMemory();  // what reading a long queue took in passing
  if (kept) {
    std::error_code ec;
    const auto size = fs::file_size(log_path, ec);
    // A longer file is cut back to the accepted length so that appends follow the last whole
    // record. For example, 150 bytes on disk with 132 accepted becomes 132.
    const bool whole = !ec && (size <= *kept || platform::TruncateFile(log_path, *kept).ok());
    // A tail that cannot be cut would hide whatever is appended behind it:
    // the next promise then starts a new log instead.
    if (whole) {
      // The accepted length becomes the log's byte count, which the compaction threshold is
      // measured against.
      st.log->Use(log_path, journal, *kept);
    } else {
      st.log->Close();
    }
  } else {
    // No log to continue: one is started with the next promise.
    st.log->Close();
  }
}

}  // namespace veldra::wifi
