/*
 * Finds Linux folders from the environment following the XDG conventions, reading the variables on
 * every call. LocalDataBase feeds AppDataDir and is also the late fallback of DocumentsDir.
 * DocumentsDir tries $XDG_DOCUMENTS_DIR, then the user-dirs.dirs file under the config folder,
 * then $HOME/Documents, the local data base and finally TempDir.
 */
#include "platform/folders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace veldra::platform {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to the empty string counts as unset.
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

// One value of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents". The
// format allows only "$HOME/..." or an absolute path inside double quotes.
std::optional<fs::path> DocumentsFromUserDirs(const fs::path& file,
                                              const std::optional<std::string>& home) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::optional<fs::path> found;
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    std::string_view l(line);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    if (!l.starts_with(kKey)) continue;
    l.remove_prefix(kKey.size());
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.remove_suffix(1);
    // The value must be quoted. A bare "" passes this test but is skipped below as neither form.
    if (l.size() < 2 || l.front() != '"' || l.back() != '"') continue;
    l = l.substr(1, l.size() - 2);
    std::string value;
    if (l == "$HOME" || l.starts_with("$HOME/")) {
      // A $HOME line cannot be resolved without HOME, so it is skipped.
      if (!home) continue;
      // substr(5) keeps the part after "$HOME". With HOME=/home/a, "$HOME/Docs" becomes
      // /home/a/Docs and "$HOME" alone becomes /home/a.
      value = *home + std::string(l.substr(5));
    } else if (l.starts_with("/")) {
      value = std::string(l);
    } else {
      // Relative values and other variables are ignored.
      continue;
    }
    found = fs::path(value);  // the last valid line wins, as in xdg-user-dirs
  }
  return found;
}

}  // namespace

fs::path TempDir() {
  if (auto t = Env("TMPDIR")) return fs::path(*t);
  return fs::path("/tmp");
}

std::optional<fs::path> LocalDataBase() {
  // A relative XDG_DATA_HOME is ignored, as the convention requires.
  if (auto x = Env("XDG_DATA_HOME"); x && fs::path(*x).is_absolute()) return fs::path(*x);
  if (auto home = Env("HOME")) return fs::path(*home) / ".local" / "share";
  return std::nullopt;
}

fs::path AppDataDir() {
  return LocalDataBase().value_or(TempDir()) / "VELDRA" / "com.veldra.ondivo";
}

fs::path DocumentsDir() {
  // The variable is used as given, without an absolute-path check.
  if (auto d = Env("XDG_DOCUMENTS_DIR")) return fs::path(*d);
  const auto home = Env("HOME");
  std::optional<fs::path> config;
  // A relative XDG_CONFIG_HOME is ignored and ~/.config is used instead.
  if (auto c = Env("XDG_CONFIG_HOME"); c && fs::path(*c).is_absolute()) {
    config = fs::path(*c);
  } else if (home) {
    config = fs::path(*home) / ".config";
  }
  if (config) {
    if (auto d = DocumentsFromUserDirs(*config / "user-dirs.dirs", home)) return *d;
  }
  if (home) return fs::path(*home) / "Documents";
  if (auto base = LocalDataBase()) return *base;
  return TempDir();
}

}  // namespace veldra::platform
