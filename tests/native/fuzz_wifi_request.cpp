// libFuzzer target: raw bytes as they arrive on a Wi-Fi server connection.
// Head search and parsing, body cut, path decoding, then the route (against
// a small working copy with one live session) or the front-end serving, and
// the response bytes. Aborts when an answer breaks the framing or a JSON
// answer is not JSON.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wifi/api.h"
#include "wifi/body_json.h"
#include "wifi/http.h"
#include "wifi/pages.h"
#include "wifi/state.h"
#include "wifi/values.h"

namespace {

using namespace veldra::wifi;
using veldra::Json;

constexpr std::int64_t kNow = 1'780'000'000'000;

const WifiState& Template() {
  static const WifiState st = [] {
    WifiState s;
    ApplySnapshot(s, Json::parse(R"({
      "structure":{"nomOrganisme":"Ferme"},
      "comptes":[
        {"id":"u1","identifiant":"gest","role":"gestionnaire","actif":true,"pin_hash_hex":"p","mot_de_passe_hash_hex":"m"},
        {"id":"u2","identifiant":"op","role":"operateur","actif":true,"pin_hash_hex":"p","premier_acces":true},
        {"id":"u3","identifiant":"lec","actif":true,"pin_hash_hex":"p"}],
      "invitations":[{"code":"123456","statut":"active","expire_le_ms":1780000900000,"collaborateur_id":"u2"}],
      "tables":{"ventes":[{"id":"v1","version_enregistrement":3}],"caisse":"x"},
      "tombstones":[{"table":"ventes","id":"v0"}]})"));
    Json session = NewSession(s.comptes[0], nullptr, kNow, "tok");
    s.sessions.push_back(session);
    s.mutations.push_back(Json::parse(R"({"type":"upsert","table":"ventes","record":{"id":"q"}})"));
    return s;
  }();
  return st;
}

const AssetSources& Assets() {
  static const AssetSources src = [] {
    AssetSources a;
    a.embedded = [](std::string_view path) -> std::optional<veldra::AssetData> {
      if (path == "index.html") return veldra::AssetData{"<html><head></head><body></body></html>", "text/html"};
      if (path == "a/b.js") return veldra::AssetData{"x", "application/javascript; charset=utf-8"};
      return std::nullopt;
    };
    return a;
  }();
  return src;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t end = FindHeadEnd(bytes);
  if (end == std::string_view::npos || end > kMaxHeadBytes + kChunkBytes) return 0;
  auto head = ParseHead(bytes.substr(0, end));
  if (!head) return 0;
  Check(head->content_length <= kMaxBodyBytes);
  Request req = MakeRequest(*head, bytes.substr(end));
  Check(req.body.size() <= kMaxBodyBytes);

  // The linear body reader agrees with the library on every body it takes,
  // and takes every body the library takes within the depth limit.
  std::optional<Json> mine = ParseJsonLinear(req.body, kMaxBodyDepth);
  Json theirs = Json::parse(req.body, nullptr, false);
  if (mine) Check(!theirs.is_discarded() && Dump(*mine) == Dump(theirs));
  if (theirs.is_discarded()) Check(!mine);

  Response response;
  if (req.method == "OPTIONS") {
    response = {204, kTextType, ""};
  } else if (auto route = FindApiRoute(req.method, req.path)) {
    WifiState st = Template();
    const std::optional<std::filesystem::path> no_file;
    ApiContext ctx{st, kNow, no_file};
    response = HandleApi(ctx, *route, req);
    Check(response.content_type == kJsonType);
    Check(!Json::parse(response.body, nullptr, false).is_discarded());
    // Whatever the request did, the state still serialises and its pull
    // report is JSON.
    Check(!Json::parse(Dump(TakePullReport(st, kNow)), nullptr, false).is_discarded());
  } else if (req.method == "GET" || req.method == "HEAD") {
    response = ServeFrontEnd(req.path, Assets());
  } else {
    response = {405, kTextType, "Method Not Allowed"};
  }

  std::string wire = SerializeResponse(response);
  std::size_t blank = wire.find("\r\n\r\n");
  Check(blank != std::string::npos);
  Check(wire.size() - blank - 4 == response.body.size());
  std::string_view head_text(wire.data(), blank);
  std::size_t lines = 1;
  for (char c : head_text) lines += c == '\n';
  Check(lines == 5);
  Check(head_text.find("Content-Length: " + std::to_string(response.body.size()) + "\r\n") != std::string_view::npos);
  return 0;
}
