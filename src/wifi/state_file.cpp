#include "wifi/state_file.h"

#include <iostream>
#include <system_error>

#include "common/file_names.h"
#include "platform/file_replace.h"
#include "platform/read_file.h"
#include "wifi/body_json.h"

namespace veldra::wifi {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> Folder(const std::optional<fs::path>& root, const std::string& identifiant_paquet) {
  if (!root || root->empty()) return std::nullopt;
  return *root / "VELDRA" / SanitizeFileName(identifiant_paquet, "com.veldra.app");
}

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

std::string PromisesText(const WifiState& st) {
  std::string out = "{\"applied_op_uuids\":";
  Json ops = Json::array();
  for (const auto& op : st.applied_op_uuids) ops.push_back(op);
  out += DumpJson(ops);
  out += ",\"revision\":";
  out += std::to_string(st.revision);
  out += ",\"mutations\":[";
  bool first = true;
  for (const auto& m : st.mutations) {
    if (!first) out += ',';
    first = false;
    out += MutationText(m);
  }
  out += "],\"comptes_maj\":";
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

std::string SavePromises(const WifiState& st, const StateStore& store) {
  return Write(StateFilePath(store.root, st.identifiant_paquet), PromisesText(st), store.report);
}

std::string SaveSessions(WifiState& st, const StateStore& store, std::int64_t now) {
  Json content = Json::object();
  content["sessions"] = st.sessions;
  std::string error = Write(SessionsFilePath(store.root, st.identifiant_paquet), DumpJson(content), store.report);
  if (error.empty()) {
    st.sessions_saved_ms = now;
    st.sessions_activity_pending = false;
  }
  return error;
}

void SaveSessionsIfDue(WifiState& st, const StateStore& store, std::int64_t now) {
  if (st.sessions_activity_pending && now - st.sessions_saved_ms >= kSessionsActivitySaveMs) {
    (void)SaveSessions(st, store, now);
  }
}

bool SaveStateFile(WifiState& st, const std::optional<fs::path>& root, const ErrorReport& report, std::int64_t now) {
  if (!Folder(root, st.identifiant_paquet)) return false;
  const StateStore store{root, report};
  const bool sessions = SaveSessions(st, store, now).empty();
  return SavePromises(st, store).empty() && sessions;
}

void RestoreStateFile(WifiState& st, const std::optional<fs::path>& root, std::int64_t now) {
  const std::optional<Json> saved = ReadJsonFile(StateFilePath(root, st.identifiant_paquet));
  const std::optional<Json> sessions_file = ReadJsonFile(SessionsFilePath(root, st.identifiant_paquet));

  // Sessions from their own file; a file written before they moved there
  // still holds them in wifi_state.json.
  const Json* sessions = sessions_file ? Member(*sessions_file, "sessions") : nullptr;
  if (!sessions_file && saved) sessions = Member(*saved, "sessions");
  if (sessions && sessions->is_array()) RestoreSessions(st, *sessions, now);

  if (!saved) return;
  if (const Json* ops = Member(*saved, "applied_op_uuids"); ops && ops->is_array()) {
    st.applied_op_uuids.clear();
    for (const auto& op : *ops) {
      if (op.is_string()) st.applied_op_uuids.push_back(op.get<std::string>());
    }
  }
  if (auto rev = NonNegative(Member(*saved, "revision")); rev && *rev > st.revision) {
    st.revision = *rev;
  }
  if (const Json* queued = Member(*saved, "mutations"); queued && queued->is_array()) {
    st.mutations.clear();
    for (const auto& m : *queued) {
      if (auto q = MutationFromJson(m)) st.mutations.push_back(std::move(*q));
    }
    // Collaborators keep seeing their writes that the owner has not pulled.
    for (const auto& m : st.mutations) ReplayMutation(st.tables, m);
    st.published.tables.reset();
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

}  // namespace veldra::wifi
