#pragma once
// Where the application keeps its data and where saved documents go, on
// this OS. Every function reads the environment afresh (tests change it).
#include <filesystem>
#include <optional>

namespace veldra::platform {

// The user's local data base folder: $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share; nothing when HOME is unset too.
std::optional<std::filesystem::path> LocalDataBase();

// The application's own data folder: <local data base or temp>/VELDRA/
// com.veldra.ondivo. Holds the web view profile and the Wi-Fi state file.
std::filesystem::path AppDataDir();

// The user's Documents folder: $XDG_DOCUMENTS_DIR, else the value in
// user-dirs.dirs, else $HOME/Documents; without HOME the local data base;
// without either the temporary folder.
std::filesystem::path DocumentsDir();

// The system's temporary folder ($TMPDIR or /tmp).
std::filesystem::path TempDir();

}  // namespace veldra::platform
