/*
 * Connects both callers to the command table. A page message or stdio line is parsed with a
 * 64-level depth limit and must be an object with a text cmd. It is then dispatched and turned
 * into an ok/result or ok/error JSON answer. Dispatch converts a CommandError or any
 * std::exception into a French refusal, so no command exception reaches a caller. The stdio side
 * also echoes the request's id.
 */
#include "host/bridge.h"

#include <istream>
#include <ostream>

#include "common/utf8.h"
#include "wifi/body_json.h"

namespace veldra {
namespace {

// Deeper requests are refused: copying or answering them would recurse
// until the stack runs out (the snapshot path stops at 64 too).
constexpr std::size_t kMaxRequestDepth = 64;

Json RequestArgs(const Json& request) {
  const auto it = request.find("args");
  // Missing or null args become {}; any other value, an array or number included, goes to the
  // command unchanged.
  if (it == request.end() || it->is_null()) return Json::object();
  return *it;
}

BridgeReply Refuse(std::string text) { return BridgeReply{false, nullptr, std::move(text)}; }

// Parses a request object and runs its command; shared by both callers.
BridgeReply DispatchRequest(const CommandTable& table, const Json& request) {
  const auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string()) return Refuse("Requête invalide : champ cmd manquant");
  return Dispatch(table, cmd->get<std::string>(), RequestArgs(request));
}

// {"ok": true, "result": …} or {"ok": false, "error": …}, after any members
// the caller already put in `answer`.
std::string AnswerText(Json answer, BridgeReply reply) {
  // ok goes after members already set, so with ordered_json the stdio answer keeps id first.
  answer["ok"] = reply.ok;
  if (reply.ok) {
    answer["result"] = std::move(reply.result);
  } else {
    answer["error"] = std::move(reply.error);
  }
  return DumpJson(answer);
}

}  // namespace

std::string BridgeScript(std::string_view post_expression) {
  std::string script = "(() => {\n  const post = ";
  script += post_expression;
  script += R"JS(;
  const invoke = async (name, args) => {
    const request = JSON.stringify({ cmd: String(name), args: args === undefined ? {} : args });
    const answer = JSON.parse(await post(request));
    if (answer.ok) return answer.result;
    throw new Error(answer.error);
  };
  Object.defineProperty(window, 'veldraHote', {
    value: Object.freeze({ invoke }), writable: false, configurable: false, enumerable: false,
  });
})();)JS";
  return script;
}

BridgeReply Dispatch(const CommandTable& table, std::string_view name, const Json& args) {
  const auto it = table.find(name);
  // The name comes from the request, and the answer is JSON text, so it is made valid UTF-8 first.
  if (it == table.end()) return Refuse("Commande inconnue : " + ToValidUtf8(name));
  try {
    return BridgeReply{true, it->second(args), {}};
  } catch (const CommandError& e) {
    return Refuse(e.what());
  } catch (const std::exception& e) {
    // Any other std::exception from a command is reported with an "Erreur interne" prefix instead
    // of escaping.
    return Refuse(std::string("Erreur interne : ") + e.what());
  }
}

std::string HandlePageMessage(const CommandTable& table, std::string_view message) {
  Json answer = Json::object();
  BridgeReply reply;
  wifi::ParsedJson parsed = wifi::ParseJsonLimited(message, kMaxRequestDepth);
  // An unparsable message becomes null and is refused as not JSON, with no parser detail.
  const Json request = parsed.value ? std::move(*parsed.value) : Json();
  if (!request.is_object()) {
    reply = Refuse("Requête invalide : JSON attendu");
  } else {
    reply = DispatchRequest(table, request);
  }
  return AnswerText(std::move(answer), std::move(reply));
}

std::string HandleStdioLine(const CommandTable& table, std::string_view line) {
  Json answer = Json::object();
  BridgeReply reply;
  Json request;
  wifi::ParsedJson parsed = wifi::ParseJsonLimited(line, kMaxRequestDepth);
  if (parsed.value) {
    request = std::move(*parsed.value);
  } else {
    // Too deep gets a fixed text; any other parse failure carries the parser's own error text.
    reply = Refuse(std::string("Requête JSON invalide : ") +
                   (parsed.too_deep ? std::string("plus de 64 niveaux d'imbrication.") : parsed.error));
  }
  if (request.is_object()) {
    const auto id = request.find("id");
    // The id is echoed whatever its type; a missing id becomes null.
    answer["id"] = id == request.end() ? Json() : *id;
    reply = DispatchRequest(table, request);
  } else {
    answer["id"] = nullptr;
    // A parse error set above is kept; valid JSON that is not an object gets this text.
    if (reply.error.empty()) reply = Refuse("Requête invalide : objet JSON attendu");
  }
  return AnswerText(std::move(answer), std::move(reply));
}

int RunBridgeStdio(const CommandTable& table, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    // A line of only spaces, tabs or CR gets no answer line at all.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << HandleStdioLine(table, line) << '\n';
    out.flush();
    // A failed write ends the loop with exit code 1.
    if (!out) return 1;
  }
  return 0;
}

}  // namespace veldra
