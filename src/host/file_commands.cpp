/*
 * Implements the save-file and open-link commands that AddFileCommands registers, with type checks
 * that throw CommandError with French text. A save sanitizes the folder and name and decodes the
 * Base64 fully. It then creates the folder under Documents and replaces the file, handing it to
 * the opener if asked. A link opens only when it starts with an allowed prefix. Both commands
 * share one opener, which may be empty.
 */
#include "host/file_commands.h"

#include <filesystem>
#include <system_error>

#include "common/file_names.h"
#include "common/utf8.h"
#include "host/base64.h"
#include "host/settings.h"
#include "platform/file_replace.h"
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

[[noreturn]] void Fail(std::string_view prefix, const std::string& why) {
  throw CommandError(std::string(prefix) + why);
}

std::string StringArg(const Json& args, const char* key) {
  const Json* v = Member(args, key);
  if (!v || !v->is_string()) throw CommandError(std::string("Argument invalide : ") + key);
  return v->get<std::string>();
}

}  // namespace

std::string SaveLocalFile(const SaveRequest& request, const Opener& opener) {
  // SanitizeFileName turns "/" into "_" and replaces names holding ".." with the fallback, so
  // neither part can leave the Documents folder.
  const std::string folder = SanitizeFileName(request.folder, settings::kDefaultFolderName);
  const std::string name = SanitizeFileName(request.file_name, settings::kDefaultFileName);
  // Decode completely before anything on disk is touched.
  const auto bytes = DecodeBase64(request.base64);
  if (!bytes) throw CommandError(std::string(kBadBase64));

  const fs::path dir = platform::DocumentsDir() / folder;
  std::error_code ec;
  // The error-code form does not throw; a failure becomes a CommandError with the system's
  // message.
  fs::create_directories(dir, ec);
  if (ec) Fail(kFolderFailed, ec.message());
  // create_directories accepts an existing non-folder only on some paths.
  if (!fs::is_directory(dir, ec)) Fail(kFolderFailed, std::make_error_code(std::errc::not_a_directory).message());

  // Through a temporary file and a rename: a failed write never leaves a
  // truncated file in place of a good one.
  const fs::path target = dir / name;
  const platform::IoError written = platform::ReplaceFile(target, *bytes, platform::FileAccess::kShared);
  if (!written.ok()) Fail(kWriteFailed, written.text);
  if (request.open_after && opener) {
    (void)opener(target.string());  // a failed opening never fails the save
  }
  // The path is sent back as JSON text, so any invalid bytes in it become U+FFFD.
  return ToValidUtf8(target.string());
}

bool IsAllowedExternalUrl(std::string_view url) {
  for (const std::string_view prefix : settings::kExternalUrlPrefixes) {
    // A plain prefix match: a URL equal to a prefix passes, and anything shorter fails.
    if (url.size() >= prefix.size() && url.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

void OpenExternalUrl(const std::string& url, const Opener& opener) {
  if (!IsAllowedExternalUrl(url)) throw CommandError(std::string(kUrlRefused));
  // With no opener, the refusal carries the system text for function_not_supported.
  if (!opener) Fail(kOpenFailed, std::make_error_code(std::errc::function_not_supported).message());
  // The opener's returned error text, when present, fails the command after the prefix.
  if (auto err = opener(url)) throw CommandError(std::string(kOpenFailed) + *err);
}

void AddFileCommands(CommandTable& table, Opener opener) {
  table["enregistrer_fichier_local"] = [opener](const Json& args) -> Json {
    SaveRequest r;
    r.folder = StringArg(args, "dossierApp");
    r.file_name = StringArg(args, "nomFichier");
    r.base64 = StringArg(args, "contenuBase64");
    const Json* open = Member(args, "ouvrirApres");
    // Absent, null and false all mean no opening through IsTrue; any other type is refused.
    if (open && !open->is_null() && !open->is_boolean()) throw CommandError("Argument invalide : ouvrirApres");
    r.open_after = IsTrue(args, "ouvrirApres");
    return SaveLocalFile(r, opener);
  };
  table["ouvrir_url_externe"] = [opener](const Json& args) -> Json {
    // A missing or non-text link is simply not an allowed link.
    OpenExternalUrl(TextOf(args, "url"), opener);
    // The command has no result beyond success, so it answers JSON null.
    return nullptr;
  };
}

}  // namespace veldra
