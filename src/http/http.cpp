/*
 * Reads and writes HTTP/1.x messages for the loopback server. FindHeadEnd locates the blank line
 * after the head. StrictHeadError vets a head against the grammar and the size limits and gives
 * the status to refuse with. ParseHead extracts the method, the target and a few headers
 * leniently. MakeRequest turns the parsed head and the raw bytes into a Request with a split,
 * percent-decoded path and a body cut to Content-Length. Responses are serialized with fixed
 * headers that forbid caching and close the connection after each answer.
 */
#include "http/http.h"

#include <algorithm>

#include "common/utf8.h"

namespace veldra::http {

// Returns the offset just past the blank line, or npos; for "GET / HTTP/1.1\r\n\r\n" the match is
// at 14 and 18 comes back. search_from lets a caller resume without rescanning.
std::size_t FindHeadEnd(std::string_view bytes, std::size_t search_from) {
  std::size_t at = bytes.find("\r\n\r\n", search_from);
  return at == std::string_view::npos ? at : at + 4;
}

static bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

static std::string Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

static std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Next whitespace-separated word of `line` starting at *pos.
static std::string_view NextWord(std::string_view line, std::size_t* pos) {
  std::size_t i = *pos;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::size_t start = i;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  *pos = i;
  return line.substr(start, i - start);
}

// An optional '+' and then digits only; empty or non-digit text gives 0. Digits stop adding once n
// exceeds cap, so n stays small, and the result is clamped: with cap 100, "12345" gives 1, 12, 123
// and then 100.
std::size_t ParseContentLength(std::string_view v, std::size_t cap) {
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return 0;
  std::size_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return 0;
    if (n <= cap) n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n > cap ? cap : n;
}

// Lenient: words split on any whitespace, the version is ignored, and header lines without a colon
// are skipped. nullopt only when the method or target is missing.
std::optional<RequestHead> ParseHead(std::string_view head, std::size_t max_body_bytes) {
  std::size_t eol = head.find('\n');
  std::string_view line = head.substr(0, eol);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  RequestHead h;
  std::size_t pos = 0;
  h.method = std::string(NextWord(line, &pos));
  h.target = std::string(NextWord(line, &pos));
  if (h.method.empty() || h.target.empty()) return std::nullopt;

  while (eol != std::string_view::npos) {
    std::size_t start = eol + 1;
    eol = head.find('\n', start);
    std::string_view header = head.substr(start, eol == std::string_view::npos ? head.npos : eol - start);
    if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
    if (header.empty()) break;
    std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = AsciiLower(Trim(header.substr(0, colon)));
    std::string value = Trim(header.substr(colon + 1));
    if (name == "authorization") {
      // Only the "Bearer "/"bearer " scheme yields a token; any other Authorization header clears
      // an earlier one, so the last header wins.
      bool bearer = value.size() > 6 && (value.rfind("Bearer ", 0) == 0 || value.rfind("bearer ", 0) == 0);
      h.token = bearer ? Trim(std::string_view(value).substr(7)) : std::string();
    } else if (name == "content-length") {
      h.content_length = ParseContentLength(value, max_body_bytes);
    } else if (name == "host" || name == "origin" || name == "cookie") {
      std::string& kept = name == "host" ? h.host : name == "origin" ? h.origin : h.cookie;
      if (!kept.empty()) kept += ", ";
      kept += value;
    }
  }
  return h;
}

static bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

static bool IsToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar); }

static bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Line `line` of the head without its LF and the CR before it.
static std::string_view HeadLine(std::string_view head, std::size_t* pos) {
  std::size_t eol = head.find('\n', *pos);
  std::string_view line = head.substr(*pos, eol == std::string_view::npos ? head.npos : eol - *pos);
  *pos = eol == std::string_view::npos ? head.size() : eol + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Returns 0 for an acceptable head, else the status to refuse with: 414 for a request line over
// max_target_bytes, 400 for bad grammar, 501 for any Transfer-Encoding, 413 for a length above
// max_body_bytes.
int StrictHeadError(std::string_view head, std::size_t max_body_bytes, std::size_t max_target_bytes) {
  std::size_t pos = 0;
  const std::string_view request_line = HeadLine(head, &pos);
  if (request_line.size() > max_target_bytes) return 414;
  const std::size_t sp1 = request_line.find(' ');
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : request_line.find(' ', sp1 + 1);
  // Exactly three parts separated by single spaces.
  if (sp2 == std::string_view::npos || request_line.find(' ', sp2 + 1) != std::string_view::npos) return 400;
  const std::string_view method = request_line.substr(0, sp1);
  const std::string_view target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = request_line.substr(sp2 + 1);
  if (!IsToken(method) || target.empty() || (target.front() != '/' && target != "*")) return 400;
  for (char c : target) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return 400;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return 400;

  std::optional<std::string> length;
  while (pos < head.size()) {
    const std::string_view line = HeadLine(head, &pos);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    // No name, a space before the colon, or a folded line (leading space).
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return 400;
    const std::string name = AsciiLower(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    if (name == "transfer-encoding") return 501;
    if (name != "content-length") continue;
    // Every Content-Length must be digits and textually equal to the first: "5" then "05" gives
    // 400.
    if (!IsDigits(value) || (length && *length != value)) return 400;
    length = value;
  }
  if (length) {
    std::string_view digits = *length;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 15 || std::stoull(std::string(digits)) > max_body_bytes) return 413;
  }
  return 0;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict mode rejects a bad escape or a decoded NUL with nullopt; lenient mode keeps a bad '%' as
// is and turns '+' into a space. "a%2Fb" gives "a/b", and decoded bytes are not scanned again.
std::optional<std::string> DecodePercent(std::string_view s, bool lenient) {
  std::string raw;
  raw.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      const bool escape = i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0;
      if (escape) {
        c = static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
        i += 2;
      } else if (!lenient) {
        return std::nullopt;
      }
    } else if (c == '+' && lenient) {
      c = ' ';
    }
    if (c == '\0' && !lenient) return std::nullopt;
    raw.push_back(c);
  }
  return raw;
}

// Lenient decoding never returns nullopt, so the dereference holds; the result is then made valid
// UTF-8.
std::string PercentDecode(std::string_view s) { return ToValidUtf8(*DecodePercent(s, true)); }

// Consumes the head's strings. The target splits at the first '?': raw_path stays encoded, path is
// decoded, and query is kept encoded without the '?'.
static Request RequestLine(RequestHead& head) {
  Request r;
  r.method = std::move(head.method);
  std::string_view target = head.target;
  std::size_t q = target.find('?');
  r.raw_path = std::string(target.substr(0, q));
  r.path = PercentDecode(r.raw_path);
  if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
  r.token = std::move(head.token);
  r.host = std::move(head.host);
  r.origin = std::move(head.origin);
  r.cookie = std::move(head.cookie);
  return r;
}

Request MakeRequest(RequestHead head, std::string_view body_bytes) {
  Request r = RequestLine(head);
  // A body shorter than content_length is kept whole.
  r.body = std::string(body_bytes.substr(0, head.content_length));
  return r;
}

// Reuses the buffer holding head and body: the head is erased in place and the rest cut to
// content_length.
Request MakeRequest(RequestHead head, std::string&& bytes, std::size_t head_end) {
  Request r = RequestLine(head);
  r.body = std::move(bytes);
  r.body.erase(0, std::min(head_end, r.body.size()));
  if (r.body.size() > head.content_length) r.body.resize(head.content_length);
  return r;
}

std::size_t Response::BodySize() const {
  std::size_t n = body.size();
  // Null shared parts count as empty.
  for (const auto& part : shared) n += part ? part->size() : 0;
  return n;
}

std::string Response::WholeBody() const {
  std::string out;
  out.reserve(BodySize());
  out += body;
  for (const auto& part : shared) {
    if (part) out += *part;
  }
  return out;
}

// Any unlisted status gets the 500 phrase while keeping its own number.
std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
  }
}

Response FramingError(int status) { return {status, kTextType, std::string(ReasonPhrase(status))}; }

// Content-Length counts the shared parts too. The fixed lines come before r.headers, so a custom
// header of the same name is added as a second line rather than replacing them.
std::string SerializeHead(const Response& r) {
  std::string out;
  out.reserve(160);
  out += "HTTP/1.1 ";
  out += std::to_string(r.status);
  out += ' ';
  out += ReasonPhrase(r.status);
  out += "\r\nContent-Type: ";
  out += r.content_type;
  out += "\r\nContent-Length: ";
  out += std::to_string(r.BodySize());
  out += "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [name, value] : r.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  out += "\r\n";
  return out;
}

std::string SerializeResponse(const Response& r) {
  std::string out = SerializeHead(r);
  out.reserve(out.size() + r.BodySize());
  out += r.WholeBody();
  return out;
}

}  // namespace veldra::http
