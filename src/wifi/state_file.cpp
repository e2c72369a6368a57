#include "wifi/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/read_file.h"
#include "wifi/values.h"

namespace veldra::wifi {

namespace fs = std::filesystem;

std::string SanitizeFileName(std::string_view name, std::string_view fallback) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    char c = name[i];
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == ' ' || c == '_' || c == '-' || c == '.';
    out.push_back(keep ? c : '_');
    // One "_" per character, however many bytes it takes.
    std::size_t n = keep ? 1 : Utf8SequenceLength(name, i);
    i += n == 0 ? 1 : n;
  }
  std::size_t b = out.find_first_not_of('.');
  if (b == std::string::npos) return std::string(fallback);
  std::size_t e = out.find_last_not_of('.');
  out = out.substr(b, e - b + 1);
  if (out.empty() || out.find("..") != std::string::npos) return std::string(fallback);
  return out;
}

std::optional<fs::path> StateFilePath(const std::optional<fs::path>& root,
                                      const std::string& identifiant_paquet) {
  if (!root || root->empty()) return std::nullopt;
  return *root / "VELDRA" / SanitizeFileName(identifiant_paquet, "com.veldra.app") /
         "wifi_state.json";
}

static bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SaveStateFile(const WifiState& st, const std::optional<fs::path>& root) {
  auto path = StateFilePath(root, st.identifiant_paquet);
  if (!path) return false;
  Json content = Json::object();
  content["sessions"] = st.sessions;
  content["applied_op_uuids"] = Json::array();
  for (const auto& op : st.applied_op_uuids) content["applied_op_uuids"].push_back(op);
  content["revision"] = st.revision;
  const std::string text = Dump(content);

  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return false;
  // Written beside the target, then renamed over it: a crash or a full disk
  // leaves either the old file or the new one, never a torn one.
  fs::path temp = *path;
  temp += ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path->c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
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
