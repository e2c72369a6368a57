// Runs the Wi-Fi server without the window for bench/wifi/run.sh: a working
// copy of N records over the five module tables, one logged-in collaborator
// and S more stored sessions (20 per account, the cap), then Q more queued
// writes. With a data folder it is kept (a second run on it measures the
// start-up replay of its queue). Prints "startup_ms=...", "queued=...",
// "port=...", "token=..." and "pid=...", serves until stdin closes.
//   bench_server [records] [sessions] [queued] [data folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/version.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/socket.h"
#include "wifi/api.h"
#include "wifi/server.h"

using veldra::Json;
namespace wifi = veldra::wifi;

// Fields derive only from i, so runs are repeatable. For i=3: quantite (3*37)%900+10 = 121 and
// prix_unitaire 1500+3*25 = 1575. montant is 121*1575 = 190575, and statut is "Payé" since 3%3 is
// 0.
static Json Record(const std::string& table, int i) {
  std::string id = table + "-" + std::to_string(100000 + i);
  Json r = Json::object();
  r["id"] = id;
  r["numero"] = "N-" + std::to_string(2026000 + i);
  r["date"] = "12/03/2026";
  r["libelle"] = "Tilapia frais lot " + std::to_string(i % 97) + " — étang " + std::to_string(i % 12);
  r["quantite"] = (i * 37) % 900 + 10;
  r["prix_unitaire"] = 1500 + (i % 40) * 25;
  r["montant"] = ((i * 37) % 900 + 10) * (1500 + (i % 40) * 25);
  r["statut"] = i % 3 == 0 ? "Payé" : "En attente";
  r["contact"] = "+221 77 " + std::to_string(1000000 + i);
  r["notes"] = "Livraison au marché central, glace fournie, paiement mobile.";
  r["op_uuid"] = "9f0c" + std::to_string(10000000 + i) + "-aaaa-4bbb-8ccc-0123456789ab";
  r["version_enregistrement"] = 1 + i % 5;
  r["cree_le"] = "2026-03-12T08:15:02.123Z";
  r["modifie_le"] = "2026-03-12T09:15:02.123Z";
  r["est_exemple"] = false;
  r["est_formation"] = false;
  return r;
}

int main(int argc, char** argv) {
  // atoi gives 0 for a non-numeric argument; only a fourth argument sets keep, which uses that
  // folder and never removes it.
  int records = argc > 1 ? std::atoi(argv[1]) : 5000;
  int sessions = argc > 2 ? std::atoi(argv[2]) : 0;
  int queued = argc > 3 ? std::atoi(argv[3]) : 0;
  const bool keep = argc > 4;
  // A fresh folder of a random name, created exclusively, unless one is given.
  const auto suffix = veldra::platform::SecureRandomHex(8);
  const std::filesystem::path tmpl =
      keep ? std::filesystem::path(argv[4])
           : std::filesystem::temp_directory_path() / ("veldra-wifi-bench-" + suffix.value_or(""));
  std::error_code made;
  // A kept folder may already exist. A temporary one must be new, since create_directory returns
  // false for an existing name and the run stops.
  if (keep) {
    std::filesystem::create_directories(tmpl, made);
  } else if (!suffix || !std::filesystem::create_directory(tmpl, made)) {
    std::cerr << "no temporary folder\n";
    return 1;
  }

  wifi::WifiConfig config = wifi::DefaultWifiConfig();
  config.data_root = tmpl;
  config.lan_probes.clear();
  int rc = 0;
  {
    // rt lives in this inner scope, so the runtime is destroyed before the folder is removed
    // below.
    wifi::WifiRuntime rt(config);
    const char* tables[] = {"ventes_recoltes", "etangs_bassins", "aliments_intrants", "mareyeuses_ecloseries",
                            "caisse_resultat"};
    Json snapshot = Json::object();
    snapshot["app_nom"] = "VELDRA Ondivo";
    snapshot["app_version"] = VELDRA_VERSION;
    snapshot["structure"] = {{"nomOrganisme", "Ferme piscicole du Lac"}};
    snapshot["comptes"] = Json::array({{{"id", "u1"}, {"identifiant", "bench"}, {"role", "gestionnaire"},
                                        {"actif", true}, {"pin_hash_hex", "p"}}});
    // Ceiling division gives one stock account per 20 sessions: sessions=45 gives s0, s1 and s2.
    for (int a = 0; a < (sessions + 19) / 20; ++a) {
      snapshot["comptes"].push_back({{"id", "s" + std::to_string(a)}, {"identifiant", "stock" + std::to_string(a)},
                                     {"role", "lecteur"}, {"actif", true}, {"pin_hash_hex", "p"}});
    }
    snapshot["tables"] = Json::object();
    for (const char* t : tables) snapshot["tables"][t] = Json::array();
    // Records go round-robin over the five tables; 5000 records give 1000 per table.
    for (int i = 0; i < records; ++i) {
      const char* t = tables[i % 5];
      snapshot["tables"][t].push_back(Record(t, i));
    }

    veldra::platform::IoError err;
    // A port-0 listener takes a free port from the system and is closed so StartServer can bind
    // it; if this fails, 47820 is used.
    veldra::platform::Socket probe = veldra::platform::OpenTcpListener(0, &err);
    auto port = veldra::platform::LocalPort(probe, &err);
    probe.Close();
    // The tree is serialized and released before timing, so startup_ms covers StartServer on the
    // text alone.
    const std::string snapshot_text = snapshot.dump();
    snapshot = Json();
    const auto started = std::chrono::steady_clock::now();
    Json status = wifi::StartServer(rt, port.value_or(47820), snapshot_text);
    const auto startup_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    std::string token;
    {
      std::lock_guard<std::mutex> hold(rt.lock);
      // Stored sessions of other accounts, as many logins would leave them.
      const std::int64_t now = rt.config.now_ms();
      for (int i = 0; i < sessions; ++i) {
        // 1 + i / 20 skips index 0 and puts 20 sessions on each index: i=45 lands on index 3.
        const Json& account = rt.state.comptes[1 + i / 20];
        char token_text[65];
        // "%064d" zero-pads i to 64 digits, so each token is distinct; the 65-byte buffer also
        // holds the NUL.
        std::snprintf(token_text, sizeof token_text, "%064d", i);
        wifi::AddSession(rt.state, wifi::NewSession(account, nullptr, now, token_text), now);
      }
      wifi::ApiContext ctx{rt.state, now, rt.config.data_root};
      wifi::Request login;
      login.body = R"({"identifiant":"bench","pin_hash_hex":"p"})";
      // value("token", "") gives an empty token when the answer has none, and the exit code then
      // becomes 1.
      token = Json::parse(wifi::HandleApi(ctx, wifi::ApiRoute::kLogin, login).body).value("token", "");
    }
    // Writes waiting for the owner's pull, as collaborators would leave them.
    std::uint64_t last = 0;
    // Each write takes rt.lock on its own and uses its own op_uuid and record id.
    for (int i = 0; i < queued; ++i) {
      wifi::Request write;
      write.token = token;
      write.body = Json{{"op_uuid", "queued-" + std::to_string(i)}, {"type", "upsert"}, {"table", "ventes_recoltes"},
                        {"record", {{"id", "q-" + std::to_string(i)}, {"poids", 12}, {"notes", "pesée du matin"}}}}
                       .dump();
      std::lock_guard<std::mutex> hold(rt.lock);
      wifi::ApiContext ctx{rt.state, rt.config.now_ms(), rt.config.data_root};
      wifi::HandleApi(ctx, wifi::ApiRoute::kMutate, write);
      // last keeps the most recent nonzero wait_for and stays 0 when no write sets one.
      if (ctx.wait_for) last = ctx.wait_for;
    }
    const std::string synced = rt.state.log->WaitDurable(last, rt.lock);
    std::size_t in_queue = 0;
    {
      std::lock_guard<std::mutex> hold(rt.lock);
      in_queue = rt.state.mutations.size();
    }
    // A non-empty text from WaitDurable is printed on the queued line after the count.
    std::cout << "startup_ms=" << startup_ms << "\nqueued=" << in_queue << (synced.empty() ? "" : " " + synced) << "\n";
    std::cout << "port=" << status["port"] << "\ntoken=" << token << "\npid=" << veldra::platform::ProcessId() << std::endl;
    char c;
    // Input is discarded; the server runs until the caller closes stdin.
    while (std::cin.get(c)) {
    }
    wifi::ShutdownServer(rt);
    if (token.empty()) rc = 1;
  }
  std::error_code ec;
  // Only a temporary folder is removed, and the error-code form never throws here.
  if (!keep) std::filesystem::remove_all(tmpl, ec);
  return rc;
}
