#pragma once
// HTTP/1.1 framing shared by every server of the host: one request per
// connection, a head of at most 65 535 bytes, a body of at most 4 MiB unless
// a strict server sets its own limit (and
// all bodies being read at once within one budget), and responses whose head
// is the status line, five fixed header lines and the response's own extras.
//
// Two framings. `kStrict` answers framing errors as HTTP does:
//   400 a request line that is not "METHOD /target HTTP/1.x", a header line
//       without "name:", a folded header line, a Content-Length that is not
//       digits or disagrees with an earlier one, a body cut short by its peer;
//   408 a head (once begun) or a body not received in time;
//   413 a Content-Length above the body limit, or beyond the shared budget;
//   414 a request line longer than `max_target_bytes`;
//   431 a head longer than `max_head_bytes`;
//   501 a Transfer-Encoding (bodies come with a Content-Length only);
// and a HEAD gets the GET's head without its body.
//
// `kLanProtocol` is the Wi-Fi exchange's own rule set, which collaborators'
// pages and the other devices already speak. Leniencies kept on purpose:
//   - a malformed, oversized or too slow head ends the connection without an
//     answer (no 400/408/414/431);
//   - a Content-Length that is not "digits with an optional +" counts as 0,
//     one above 4 MiB as 4 MiB (no 400/413), the later of two wins;
//   - a body cut short by a closing or silent peer is used as it is;
//   - anything after the target on the request line is ignored (no version
//     check), and header lines without a colon are skipped;
//   - "+" in the path is a space and a malformed %-escape stays as written;
//   - a HEAD is answered exactly like the GET, body included.
// Both framings accept a bare LF ending a header line, and neither keeps a
// connection alive after its one answer ("Connection: close").
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldra::http {

inline constexpr std::size_t kMaxHeadBytes = 65535;
inline constexpr std::size_t kMaxBodyBytes = 4194304;
inline constexpr std::size_t kChunkBytes = 4096;
// All request bodies being read at one time; a body that does not fit is
// refused with 413.
inline constexpr std::size_t kBodyBudgetBytes = 64u << 20;

enum class Framing { kStrict, kLanProtocol };

// Offset just past the first CR LF CR LF, or npos.
std::size_t FindHeadEnd(std::string_view bytes, std::size_t search_from = 0);

struct RequestHead {
  std::string method;
  std::string target;
  std::string token;  // bearer token, "" when absent
  std::size_t content_length = 0;
  // Headers the app window's server judges a request by; a header sent
  // twice keeps both values joined by ", " (so it never matches one value).
  std::string host = {};
  std::string origin = {};
  std::string cookie = {};
};

// Parses the bytes before the blank line by the LAN protocol's rules, a
// Content-Length capped at `max_body_bytes`. Nothing when the request line
// lacks a method or a target.
std::optional<RequestHead> ParseHead(std::string_view head, std::size_t max_body_bytes = kMaxBodyBytes);

// The strict framing's verdict on a complete head: 0 when it is sound, else
// the status that refuses it (400, 413, 414, 501).
int StrictHeadError(std::string_view head, std::size_t max_body_bytes, std::size_t max_target_bytes);

// "digits with an optional +", anything else 0, capped at `cap`.
std::size_t ParseContentLength(std::string_view value, std::size_t cap = kMaxBodyBytes);

// The one %-decoder. Strict (paths of the asset store): %XX becomes the
// byte, a malformed escape or a NUL gives nothing, "+" stays "+". Lenient
// (the LAN protocol): "+" becomes a space, malformed escapes stay as
// written, NUL is kept. Both return bytes, not repaired UTF-8.
std::optional<std::string> DecodePercent(std::string_view s, bool lenient);

// The LAN protocol's path and query decoding: lenient, then valid UTF-8.
std::string PercentDecode(std::string_view s);

struct Request {
  std::string method;
  std::string path;      // decoded by the LAN protocol's rules
  std::string raw_path;  // the target before "?", as sent
  std::string query;     // raw text after the first "?"
  std::string token;
  std::string host;    // Host, Origin and Cookie as sent ("" when absent)
  std::string origin;
  std::string cookie;
  std::string body;
  std::string peer;  // the client's address (attempt limits)
};

// Splits the target and decodes the path; body is cut to content_length.
Request MakeRequest(RequestHead head, std::string_view body_bytes);
// Same, taking over the bytes read (head, then body) so that a large body is
// never copied.
Request MakeRequest(RequestHead head, std::string&& bytes, std::size_t head_end);

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  // Written after `body`, in order: texts shared between answers (the
  // snapshot's large parts), so that readers never each copy them.
  std::vector<std::shared_ptr<const std::string>> shared = {};
  // Header lines after the five fixed ones.
  std::vector<std::pair<std::string, std::string>> headers = {};

  std::size_t BodySize() const;
  std::string WholeBody() const;
};

inline constexpr const char* kJsonType = "application/json; charset=utf-8";
inline constexpr const char* kTextType = "text/plain";
inline constexpr const char* kHtmlType = "text/html; charset=utf-8";

std::string_view ReasonPhrase(int status);

// A framing error's answer: the status, its reason phrase as plain text.
Response FramingError(int status);

// Status line, the five fixed headers, the extras, blank line included.
std::string SerializeHead(const Response& r);
// The full bytes on the wire: head, then the whole body.
std::string SerializeResponse(const Response& r);

}  // namespace veldra::http
