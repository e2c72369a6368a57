#include "wifi/state_file.h"

#include <iostream>
#include <system_error>

#include "common/file_names.h"
#include "platform/file_replace.h"
#include "platform/read_file.h"

namespace veldra::wifi {

namespace fs = std::filesystem;

std::optional<fs::path> StateFilePath(const std::optional<fs::path>& root,
                                      const std::string& identifiant_paquet) {
  if (!root || root->empty()) return std::nullopt;
  return *root / "VELDRA" / SanitizeFileName(identifiant_paquet, "com.veldra.app") /
         "wifi_state.json";
}

namespace {

void Report(const ErrorReport& report, const fs::path& path, const std::string& why) {
  const std::string line = "Sauvegarde de l'état Wi-Fi impossible (" + path.string() + ") : " + why +
                           " ; nouvel essai au prochain changement.";
  if (report) {
    report(line);
  } else {
    std::cerr << line << std::endl;
  }
}

}  // namespace

bool SaveStateFile(const WifiState& st, const std::optional<fs::path>& root, const ErrorReport& report) {
  auto path = StateFilePath(root, st.identifiant_paquet);
  if (!path) return false;
  Json content = Json::object();
  content["sessions"] = st.sessions;
  content["applied_op_uuids"] = Json::array();
  for (const auto& op : st.applied_op_uuids) content["applied_op_uuids"].push_back(op);
  content["revision"] = st.revision;

  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) {
    Report(report, *path, ec.message());
    return false;
  }
  const platform::IoError written =
      platform::ReplaceFile(*path, DumpJson(content), platform::FileAccess::kOwnerOnly);
  if (!written.ok()) {
    Report(report, *path, written.text);
    return false;
  }
  return true;
}

void RestoreStateFile(WifiState& st, const std::optional<fs::path>& root, std::int64_t now) {
  auto path = StateFilePath(root, st.identifiant_paquet);
  if (!path) return;
  auto text = platform::ReadRegularFile(*path);
  if (!text) return;
  Json saved = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (saved.is_discarded()) return;

  if (const Json* sessions = Member(saved, "sessions"); sessions && sessions->is_array()) {
    Json kept = Json::array();
    for (const auto& s : *sessions) {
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
  if (const Json* ops = Member(saved, "applied_op_uuids"); ops && ops->is_array()) {
    st.applied_op_uuids.clear();
    for (const auto& op : *ops) {
      if (op.is_string()) st.applied_op_uuids.push_back(op.get<std::string>());
    }
  }
  if (auto rev = NonNegative(Member(saved, "revision")); rev && *rev > st.revision) {
    st.revision = *rev;
  }
}

}  // namespace veldra::wifi
