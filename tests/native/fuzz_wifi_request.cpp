// libFuzzer target: raw bytes as they arrive on a Wi-Fi server connection.
// Head search and parsing (and the strict framing's verdict), body cut, path
// decoding, then the server's own request handler (routes against a small
// working copy with one live session, front-end serving, 405), and the
// response bytes. Aborts when an answer breaks the framing or a JSON answer
// is not JSON.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wifi/api.h"
#include "wifi/body_json.h"
#include "http/http.h"
#include "wifi/router.h"
#include "wifi/runtime.h"
#include "wifi/state.h"

namespace {

using namespace veldra::wifi;
using namespace veldra::http;
using veldra::DumpJson;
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
    s.mutations.push_back(*MutationFromJson(Json::parse(R"({"type":"upsert","table":"ventes","record":{"id":"q"}})")));
    return s;
  }();
  return st;
}

// One runtime for the whole run (never started: the handler needs none of
// its sockets), reset to the template before every input.
WifiRuntime& Runtime() {
  static WifiRuntime* rt = [] {
    WifiConfig c;
    c.now_ms = [] { return kNow; };
    c.report_error = [](const std::string&) {};
    c.assets.embedded = [](std::string_view path) -> std::optional<veldra::AssetData> {
      if (path == "index.html") return veldra::AssetData{"<html><head></head><body></body></html>", "text/html"};
      if (path == "a/b.js") return veldra::AssetData{"x", "text/javascript; charset=utf-8"};
      return std::nullopt;
    };
    return new WifiRuntime(std::move(c));
  }();
  return *rt;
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
  // A head the strict framing lets through parses, with its length in bounds.
  if (StrictHeadError(bytes.substr(0, end), kMaxBodyBytes, 8192) == 0) {
    Check(head.has_value() && !head->method.empty() && head->target.size() <= 8192);
  }
  if (!head) return 0;
  Check(head->content_length <= kMaxBodyBytes);
  Request req = MakeRequest(*head, bytes.substr(end));
  Check(req.body.size() <= kMaxBodyBytes);

  // The linear body reader agrees with the library on every body it takes,
  // and takes every body the library takes within the depth limit.
  std::optional<Json> mine = ParseJsonLinear(req.body, kMaxBodyDepth);
  Json theirs = Json::parse(req.body, nullptr, false);
  if (mine) Check(!theirs.is_discarded() && DumpJson(*mine) == DumpJson(theirs));
  if (theirs.is_discarded()) Check(!mine);

  WifiRuntime& rt = Runtime();
  {
    std::lock_guard<std::mutex> hold(rt.lock);
    rt.state = Template();
  }
  Response response = HandleRequest(rt, req);
  if (req.method != "OPTIONS" && FindApiRoute(req.method, req.path)) {
    Check(response.content_type == kJsonType);
    // The snapshot answer comes in parts (its shared texts follow `body`).
    Check(!Json::parse(response.WholeBody(), nullptr, false).is_discarded());
    // Whatever the request did, the state still serialises and its pull
    // report is JSON.
    std::lock_guard<std::mutex> hold(rt.lock);
    PullReport report = TakePullReport(rt.state, kNow, {std::nullopt, nullptr});
    Check(report.ok && !Json::parse(report.text, nullptr, false).is_discarded());
  }

  std::string wire = SerializeResponse(response);
  std::size_t blank = wire.find("\r\n\r\n");
  Check(blank != std::string::npos);
  Check(wire.size() - blank - 4 == response.BodySize());
  std::string_view head_text(wire.data(), blank);
  std::size_t lines = 1;
  for (char c : head_text) lines += c == '\n';
  Check(lines == 5);
  Check(head_text.find("Content-Length: " + std::to_string(response.BodySize()) + "\r\n") != std::string_view::npos);
  return 0;
}
