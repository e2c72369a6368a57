// Runs the Wi-Fi server without the window for bench/wifi/run.sh: a working
// copy of N records over the five module tables, one logged-in collaborator
// and S more stored sessions (20 per account, the cap). Prints "port=...",
// "token=..." and "pid=...", serves until stdin closes.
//   bench_server [records] [sessions]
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
  int records = argc > 1 ? std::atoi(argv[1]) : 5000;
  int sessions = argc > 2 ? std::atoi(argv[2]) : 0;
  // A fresh folder of a random name, created exclusively.
  const auto suffix = veldra::platform::SecureRandomHex(8);
  const std::filesystem::path tmpl =
      std::filesystem::temp_directory_path() / ("veldra-wifi-bench-" + suffix.value_or(""));
  std::error_code made;
  if (!suffix || !std::filesystem::create_directory(tmpl, made)) {
    std::cerr << "no temporary folder\n";
    return 1;
  }

  wifi::WifiConfig config = wifi::DefaultWifiConfig();
  config.data_root = tmpl;
  config.lan_probes.clear();
  int rc = 0;
  {
    wifi::WifiRuntime rt(config);
    const char* tables[] = {"ventes_recoltes", "etangs_bassins", "aliments_intrants", "mareyeuses_ecloseries",
                            "caisse_resultat"};
    Json snapshot = Json::object();
    snapshot["app_nom"] = "VELDRA Ondivo";
    snapshot["app_version"] = VELDRA_VERSION;
    snapshot["structure"] = {{"nomOrganisme", "Ferme piscicole du Lac"}};
    snapshot["comptes"] = Json::array({{{"id", "u1"}, {"identifiant", "bench"}, {"role", "gestionnaire"},
                                        {"actif", true}, {"pin_hash_hex", "p"}}});
    for (int a = 0; a < (sessions + 19) / 20; ++a) {
      snapshot["comptes"].push_back({{"id", "s" + std::to_string(a)}, {"identifiant", "stock" + std::to_string(a)},
                                     {"role", "lecteur"}, {"actif", true}, {"pin_hash_hex", "p"}});
    }
    snapshot["tables"] = Json::object();
    for (const char* t : tables) snapshot["tables"][t] = Json::array();
    for (int i = 0; i < records; ++i) {
      const char* t = tables[i % 5];
      snapshot["tables"][t].push_back(Record(t, i));
    }

    veldra::platform::IoError err;
    veldra::platform::Socket probe = veldra::platform::OpenTcpListener(0, &err);
    auto port = veldra::platform::LocalPort(probe, &err);
    probe.Close();
    Json status = wifi::StartServer(rt, port.value_or(47820), snapshot.dump());

    std::string token;
    {
      std::lock_guard<std::mutex> hold(rt.lock);
      // Stored sessions of other accounts, as many logins would leave them.
      const std::int64_t now = rt.config.now_ms();
      for (int i = 0; i < sessions; ++i) {
        const Json& account = rt.state.comptes[1 + i / 20];
        char token_text[65];
        std::snprintf(token_text, sizeof token_text, "%064d", i);
        wifi::AddSession(rt.state, wifi::NewSession(account, nullptr, now, token_text), now);
      }
      wifi::ApiContext ctx{rt.state, now, rt.config.data_root};
      wifi::Request login;
      login.body = R"({"identifiant":"bench","pin_hash_hex":"p"})";
      token = Json::parse(wifi::HandleApi(ctx, wifi::ApiRoute::kLogin, login).body).value("token", "");
    }
    std::cout << "port=" << status["port"] << "\ntoken=" << token << "\npid=" << veldra::platform::ProcessId() << std::endl;
    char c;
    while (std::cin.get(c)) {
    }
    wifi::ShutdownServer(rt);
    if (token.empty()) rc = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  return rc;
}
