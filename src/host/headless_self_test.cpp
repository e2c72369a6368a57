/*
 * Runs the host's checks without a window, in a fixed order, and stops at the first failure. The
 * asset store is walked in full. An owner-only probe file is written to the app data folder, read
 * back and removed. The Documents folder must resolve to an absolute path. A private Wi-Fi server
 * is started on a port the system picks and queried over loopback. The probe file and the scratch
 * folder are removed whatever the outcome, so a run leaves nothing behind.
 */
#include "host/headless_self_test.h"

#include <chrono>
#include <ostream>
#include <string>
#include <system_error>

#include "assets/asset_store.h"
#include "common/json.h"
#include "host/loopback_exchange.h"
#include "platform/file_replace.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/read_file.h"
#include "wifi/server.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;

// `ok` chooses which text counts: `fact` is printed on success, `why` on failure.
struct Check {
  bool ok = true;
  std::string fact;  // when ok
  std::string why;   // when not
};

Check Fail(std::string why) { return {false, "", std::move(why)}; }

Check AssetStore() {
  std::size_t count = 0;
  std::size_t bytes = 0;
  for (std::string_view path : AssetPaths()) {
    auto asset = FindAsset(path);
    if (!asset) return Fail("actif illisible : " + std::string(path));
    ++count;
    bytes += asset->bytes.size();
  }
  auto index = FindAsset("index.html");
  if (!index || index->bytes.find("<div id=\"root\"") == std::string::npos) return Fail("index.html absent ou incomplet");
  return {true, "magasin d'actifs : " + std::to_string(count) + " fichiers, " + std::to_string(bytes) + " octets", ""};
}

// The folder where the Wi-Fi state lives must take an owner-only file.
Check DataFolder() {
  const fs::path dir = platform::AppDataDir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail("dossier de données impossible à créer (" + dir.string() + ") : " + ec.message());
  // The process id in the name keeps two self-tests running at once from writing the same probe
  // file.
  const fs::path probe = dir / (".autotest-" + std::to_string(platform::ProcessId()));
  const std::string content = "autotest";
  const platform::IoError written = platform::ReplaceFile(probe, content, platform::FileAccess::kOwnerOnly);
  // The file is read back only when the write succeeded, and removed before either result is
  // judged, so a failing check still leaves no file.
  const auto back = written.ok() ? platform::ReadRegularFile(probe) : std::nullopt;
  fs::remove(probe, ec);
  if (!written.ok()) return Fail("écriture impossible dans " + dir.string() + " : " + written.text);
  if (back != content) return Fail("relecture incorrecte dans " + dir.string());
  return {true, "dossier de données : " + dir.string(), ""};
}

Check DocumentsFolder() {
  const fs::path docs = platform::DocumentsDir();
  if (!docs.is_absolute()) return Fail("dossier Documents introuvable");
  return {true, "dossier Documents : " + docs.string(), ""};
}

// One GET over loopback, read until the server closes or `limit` passes.
std::string Fetch(std::uint16_t port, const std::string& target, std::chrono::milliseconds limit) {
  return LoopbackExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", limit);
}

// A server of its own, with its state in a throw-away folder: the user's
// sessions and state file are never touched.
Check WifiServer() {
  const fs::path scratch =
      platform::TempDir() / ("veldra-autotest-" + std::to_string(platform::ProcessId()));
  std::error_code ec;
  fs::create_directories(scratch, ec);
  Check result;
  {
    wifi::WifiConfig config = wifi::DefaultWifiConfig();
    config.data_root = scratch;
    // The runtime lives in an inner block so it is destroyed before remove_all deletes the folder
    // it used as data_root.
    wifi::WifiRuntime rt(std::move(config));
    try {
      // Port 0 lets the system choose a free port; the port actually bound is read back from the
      // returned status.
      const Json status = wifi::StartServer(rt, 0, Json{{"app_nom", "VELDRA Ondivo"}}.dump());
      const std::uint16_t port = status.value("port", std::uint16_t{0});
      const std::string reply = Fetch(port, "/api/wifi/info", std::chrono::seconds(10));
      const std::size_t body = reply.find("\r\n\r\n");
      // The body starts after the blank line. Parsing with exceptions off turns malformed JSON
      // into a discarded value, which is not an object, so the check fails instead of throwing.
      const Json info = body == std::string::npos ? Json() : Json::parse(reply.substr(body + 4), nullptr, false);
      // Passes only on a 200 status line and an app_nom equal to the one handed to StartServer.
      if (reply.rfind("HTTP/1.1 200", 0) != 0 || !info.is_object() || info.value("app_nom", "") != "VELDRA Ondivo") {
        result = Fail("le serveur Wi-Fi ne répond pas sur le port " + std::to_string(port));
      } else {
        result = {true, "serveur Wi-Fi : /api/wifi/info répond sur le port " + std::to_string(port), ""};
      }
    } catch (const std::exception& e) {
      result = Fail(std::string("serveur Wi-Fi : ") + e.what());
    }
    // Reached after both success and a caught exception, so the server is always shut down before
    // its folder is removed.
    wifi::ShutdownServer(rt);
  }
  fs::remove_all(scratch, ec);
  return result;
}

}  // namespace

int RunHeadlessSelfTest(std::ostream& out, std::ostream& err) {
  out << "auto-test sans fenêtre\n";
  for (Check (*check)() : {AssetStore, DataFolder, DocumentsFolder, WifiServer}) {
    const Check c = check();
    if (!c.ok) {
      // `out` is flushed before `err` is written, so the facts already printed appear before the
      // failure line.
      out.flush();
      err << "auto-test échoué : " << c.why << "\n";
      err.flush();
      return 1;
    }
    out << c.fact << "\n";
  }
  out << "auto-test réussi\n";
  out.flush();
  return 0;
}

}  // namespace veldra
