#include "wifi/commands.h"

#include "wifi/api.h"
#include "wifi/server.h"
#include "wifi/state_file.h"

namespace veldra::wifi {

namespace {

std::string TextArg(const Json& args, const char* key) { return TextOf(args, key); }

std::uint16_t PortArg(const Json& args) {
  const Json* v = Member(args, "port");
  if (!v || v->is_null()) return 0;
  std::optional<std::uint64_t> port = NonNegative(v);
  if (!port || *port > 65535) throw CommandError("Port Wi-Fi invalide : entier de 0 à 65535 attendu.");
  return static_cast<std::uint16_t>(*port);
}

}  // namespace

void AddWifiCommands(CommandTable& table, WifiRuntime& rt) {
  table["demarrer_serveur_wifi"] = [&rt](const Json& args) -> Json {
    return DumpJson(StartServer(rt, PortArg(args), TextArg(args, "snapshotJson")));
  };

  table["arreter_serveur_wifi"] = [&rt](const Json&) -> Json {
    StopServer(rt);
    return nullptr;
  };

  table["etat_serveur_wifi"] = [&rt](const Json&) -> Json { return DumpJson(ServerStatus(rt)); };

  table["maj_snapshot_wifi"] = [&rt](const Json& args) -> Json {
    Json snapshot;
    try {
      snapshot = Json::parse(TextArg(args, "snapshotJson"));
    } catch (const Json::exception& e) {
      throw CommandError(std::string("Snapshot JSON invalide : ") + e.what());
    }
    std::lock_guard<std::mutex> hold(rt.lock);
    ApplySnapshot(rt.state, std::move(snapshot));
    Json result = Json::object();
    result["ok"] = true;
    result["revision"] = rt.state.revision;
    return DumpJson(result);
  };

  table["tirer_mutations_wifi"] = [&rt](const Json&) -> Json {
    std::lock_guard<std::mutex> hold(rt.lock);
    return DumpJson(TakePullReport(rt.state, rt.config.now_ms()));
  };

  table["revoquer_session_wifi"] = [&rt](const Json& args) -> Json {
    std::lock_guard<std::mutex> hold(rt.lock);
    RevokeToken(rt.state, TextArg(args, "token"));
    SaveStateFile(rt.state, rt.config.data_root, rt.config.report_error);
    return nullptr;
  };
}

}  // namespace veldra::wifi
