#pragma once
// The one dispatcher between callers (the web view, --bridge-stdio) and the
// command table.
#include <iosfwd>
#include <string>
#include <string_view>

#include "commands/command.h"

namespace veldra {

// The page's command bridge, window.veldraHote.invoke(name, args), as a
// script run before the page's own. `post_expression` is the one thing a
// window backend supplies: a JavaScript expression giving a function that
// posts a message text to the host and returns a Promise of the answer text
// (HandlePageMessage's). invoke resolves with the command's result and
// rejects with an Error whose message is the command's French failure text.
std::string BridgeScript(std::string_view post_expression);

struct BridgeReply {
  bool ok = false;
  Json result;        // when ok
  std::string error;  // French text, when not ok
};

// Runs `name` with `args`. An unknown name is refused with
// "Commande inconnue : <name>"; a CommandError becomes its text.
BridgeReply Dispatch(const CommandTable& table, std::string_view name, const Json& args);

// Page side: `message` is {"cmd": name, "args": {...}} as JSON text; the
// answer is {"ok": true, "result": ...} or {"ok": false, "error": text}.
std::string HandlePageMessage(const CommandTable& table, std::string_view message);

// Stdio side: one request line {"id","cmd","args"} gives one answer line
// {"id","ok":true,"result"} or {"id","ok":false,"error"} (no newline).
std::string HandleStdioLine(const CommandTable& table, std::string_view line);

// Answers every line of `in` on `out` until end of input. Blank lines are
// skipped. Returns the process exit code.
int RunBridgeStdio(const CommandTable& table, std::istream& in, std::ostream& out);

}  // namespace veldra
