/*
 * Registers the Wi-Fi commands as lambdas that capture the runtime by reference, so the runtime
 * must outlive the command table. Start, stop and status delegate to the server functions.
 * Snapshot updates, mutation pulls and session revocations touch rt.state only while holding
 * rt.lock.
 */
#include "wifi/commands.h"

#include "platform/memory.h"
#include "wifi/api.h"
#include "wifi/body_json.h"
#include "wifi/server.h"
#include "wifi/state_file.h"

namespace veldra::wifi {

namespace {

std::string TextArg(const Json& args, const char* key) { return TextOf(args, key); }

// A missing or null port gives 0. Any value NonNegative rejects, or any value above 65535, throws:
// 8080 passes and 70000 throws.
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
    // Parsing happens before the lock is taken, so a large snapshot does not hold up the server
    // while it is read.
    ParsedJson parsed = ParseSnapshot(TextArg(args, "snapshotJson"));
    if (!parsed.value) {
      throw CommandError(parsed.too_deep ? std::string(kSnapshotTooDeep)
                                         : std::string("Snapshot JSON invalide : ") + parsed.error);
    }
    Json result = Json::object();
    {
      std::lock_guard<std::mutex> hold(rt.lock);
      ApplySnapshot(rt.state, std::move(*parsed.value));
      result["ok"] = true;
      result["revision"] = rt.state.revision;
    }
    // Runs after the lock is released and the parsed value has been moved into the state.
    platform::ReleaseFreeMemory();  // the parsed copy of a large snapshot is gone
    return DumpJson(result);
  };

  table["tirer_mutations_wifi"] = [&rt](const Json&) -> Json {
    std::lock_guard<std::mutex> hold(rt.lock);
    // Taken under the lock, so the report matches the state at one instant.
    PullReport report = TakePullReport(rt.state, rt.config.now_ms(), {rt.config.data_root, rt.config.report_error});
    if (!report.ok) throw CommandError(report.error);
    return std::move(report.text);
  };

  table["revoquer_session_wifi"] = [&rt](const Json& args) -> Json {
    std::lock_guard<std::mutex> hold(rt.lock);
    // A failed write is reported; the revocation holds in memory meanwhile
    // and reaches the disk with the next save of the sessions.
    if (RevokeToken(rt.state, TextArg(args, "token"))) {
      (void)SaveSessions(rt.state, {rt.config.data_root, rt.config.report_error}, rt.config.now_ms());
    }
    return nullptr;
  };
}

}  // namespace veldra::wifi
