#pragma once
// The two commands that reach the desktop: save a file into the user's
// Documents folder, and open an allowed external link.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command.h"

namespace veldra {

// Hands a path or link to the default program; returns the system's error
// text when it cannot be started. Injectable so tests open nothing.
using Opener = std::function<std::optional<std::string>(const std::string& target)>;

struct SaveRequest {
  std::string folder;      // dossierApp
  std::string file_name;   // nomFichier
  std::string base64;      // contenuBase64
  bool open_after = false; // ouvrirApres
};

// Decodes, then replaces <Documents>/<folder>/<file> as a whole. Returns the
// full path; throws CommandError with the French text.
std::string SaveLocalFile(const SaveRequest& request, const Opener& opener);

bool IsAllowedExternalUrl(std::string_view url);

// Throws CommandError when the link is not allowed or cannot be opened.
void OpenExternalUrl(const std::string& url, const Opener& opener);

// Registers enregistrer_fichier_local and ouvrir_url_externe.
void AddFileCommands(CommandTable& table, Opener opener);

}  // namespace veldra
