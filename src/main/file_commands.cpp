#include "main/file_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "main/base64.h"
#include "main/file_names.h"
#include "main/settings.h"
#include "platform/folders.h"

namespace veldra {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBadBase64 = "Caractère base64 invalide";
constexpr std::string_view kFolderFailed = "Création dossier impossible : ";
constexpr std::string_view kWriteFailed = "Écriture fichier impossible : ";
constexpr std::string_view kUrlRefused =
    "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée.";
constexpr std::string_view kOpenFailed = "Ouverture externe impossible : ";

[[noreturn]] void Fail(std::string_view prefix, int err) {
  throw CommandError(std::string(prefix) + std::strerror(err));
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

constexpr size_t kTempNameHead = 32;

// Creates a fresh temporary file beside `target` (mode 0666 less umask, as
// a plain create would give). Returns its descriptor, or -1 with errno set.
int CreateSibling(const fs::path& target, fs::path& temp_path) {
  // Clock ticks and the thread make names distinct; O_EXCL settles the rest.
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  // Only a short head of the target's name: a target name near the system's
  // length limit must not make its temporary sibling too long to create.
  // Sanitised names are ASCII, so the cut never splits a character.
  const std::string head = target.filename().string().substr(0, kTempNameHead);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = target.parent_path() / ("." + head + "." + std::to_string(::getpid()) + "-" +
                                         std::to_string(thread % 100000) + "-" + std::to_string(tick) + "-" +
                                         std::to_string(attempt) + ".tmp");
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void WriteReplacing(const fs::path& target, const std::string& bytes) {
  fs::path temp;
  const int fd = CreateSibling(target, temp);
  if (fd < 0) Fail(kWriteFailed, errno);
  int err = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    Fail(kWriteFailed, err);
  }
}

const Json& Member(const Json& args, const char* key) {
  static const Json kNull;
  if (!args.is_object()) return kNull;
  const auto it = args.find(key);
  return it == args.end() ? kNull : *it;
}

std::string StringArg(const Json& args, const char* key) {
  const Json& v = Member(args, key);
  if (!v.is_string()) throw CommandError(std::string("Argument invalide : ") + key);
  return v.get<std::string>();
}

}  // namespace

std::string SaveLocalFile(const SaveRequest& request, const Opener& opener) {
  const std::string folder = SanitizeFileName(request.folder, settings::kDefaultFolderName);
  const std::string name = SanitizeFileName(request.file_name, settings::kDefaultFileName);
  // Decode completely before anything on disk is touched.
  const auto bytes = DecodeBase64(request.base64);
  if (!bytes) throw CommandError(std::string(kBadBase64));

  const fs::path dir = platform::DocumentsDir() / folder;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw CommandError(std::string(kFolderFailed) + ec.message());
  // create_directories accepts an existing non-folder only on some paths.
  if (!fs::is_directory(dir, ec)) Fail(kFolderFailed, ENOTDIR);

  const fs::path target = dir / name;
  WriteReplacing(target, *bytes);
  if (request.open_after && opener) {
    (void)opener(target.string());  // a failed opening never fails the save
  }
  return ToValidUtf8(target.string());
}

bool IsAllowedExternalUrl(std::string_view url) {
  for (const std::string_view prefix : settings::kExternalUrlPrefixes) {
    if (url.size() >= prefix.size() && url.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

void OpenExternalUrl(const std::string& url, const Opener& opener) {
  if (!IsAllowedExternalUrl(url)) throw CommandError(std::string(kUrlRefused));
  if (!opener) throw CommandError(std::string(kOpenFailed) + std::strerror(ENOSYS));
  if (auto err = opener(url)) throw CommandError(std::string(kOpenFailed) + *err);
}

void AddFileCommands(CommandTable& table, Opener opener) {
  table["enregistrer_fichier_local"] = [opener](const Json& args) -> Json {
    SaveRequest r;
    r.folder = StringArg(args, "dossierApp");
    r.file_name = StringArg(args, "nomFichier");
    r.base64 = StringArg(args, "contenuBase64");
    const Json& open = Member(args, "ouvrirApres");
    if (!open.is_null() && !open.is_boolean()) throw CommandError("Argument invalide : ouvrirApres");
    r.open_after = open.is_boolean() && open.get<bool>();
    return SaveLocalFile(r, opener);
  };
  table["ouvrir_url_externe"] = [opener](const Json& args) -> Json {
    const Json& url = Member(args, "url");
    // A missing or non-text link is simply not an allowed link.
    OpenExternalUrl(url.is_string() ? url.get<std::string>() : std::string(), opener);
    return nullptr;
  };
}

}  // namespace veldra
