#pragma once
// HTTP/1.1 framing of the Wi-Fi server: one request per connection, a head
// of at most 65 535 bytes, a body of at most 4 MiB (and all bodies being read
// at once within one budget), and responses with exactly five header lines.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldra::wifi {

inline constexpr std::size_t kMaxHeadBytes = 65535;
inline constexpr std::size_t kMaxBodyBytes = 4194304;
inline constexpr std::size_t kChunkBytes = 4096;
// All request bodies being read at one time; a body that does not fit is
// refused with 413.
inline constexpr std::size_t kBodyBudgetBytes = 64u << 20;

// Offset just past the first CR LF CR LF, or npos.
std::size_t FindHeadEnd(std::string_view bytes, std::size_t search_from = 0);

struct RequestHead {
  std::string method;
  std::string target;
  std::string token;  // bearer token, "" when absent
  std::size_t content_length = 0;
};

// Parses the bytes before the blank line. Nothing when the request line lacks
// a method or a target.
std::optional<RequestHead> ParseHead(std::string_view head);

// "digits with an optional +", anything else 0, capped at 4 MiB.
std::size_t ParseContentLength(std::string_view value);

// "+" -> space, %XX -> byte (malformed escapes kept), then valid UTF-8.
std::string PercentDecode(std::string_view s);

struct Request {
  std::string method;
  std::string path;   // decoded
  std::string query;  // raw text after the first "?"
  std::string token;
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

  std::size_t BodySize() const;
  std::string WholeBody() const;
};

inline constexpr const char* kJsonType = "application/json; charset=utf-8";
inline constexpr const char* kTextType = "text/plain";
inline constexpr const char* kHtmlType = "text/html; charset=utf-8";

std::string_view ReasonPhrase(int status);

// Status line and the five headers, blank line included.
std::string SerializeHead(const Response& r);
// The full bytes on the wire: head, then the whole body.
std::string SerializeResponse(const Response& r);

}  // namespace veldra::wifi
