// The HTTP core's framing: head parsing by the LAN protocol's rules, the
// strict framing's verdicts, %-decoding, response bytes.
#include <gtest/gtest.h>

#include "http/http.h"

namespace veldra::http {
namespace {

// The lenient length parser takes one leading '+' and leading zeros, turns any other non-digit or
// an empty value into 0, and clamps anything above 4194304 to that value, even numbers too large
// for any integer type; the strict framing instead answers "+3" with 400.
TEST(HttpFraming, ContentLength) {
  struct Case {
    const char* value;
    std::size_t expected;
  };
  const Case cases[] = {
      {"0", 0},        {"12", 12},           {"+12", 12},        {"0012", 12},
      {"12a", 0},      {"", 0},              {"+", 0},           {"-1", 0},
      {"++1", 0},      {"1 2", 0},           {"4194304", 4194304}, {"4194305", 4194304},
      {"5000000", 4194304}, {"99999999999999999999999999", 4194304},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseContentLength(c.value), c.expected) << c.value;
}

// ParseHead fails only when the request line has no target; extra words, double spaces and bare LF
// line ends are accepted.
TEST(HttpFraming, HeadParsing) {
  struct Case {
    const char* name;
    std::string head;
    bool parses;
    std::string method, target, token;
    std::size_t length;
  };
  // Only "Bearer" and "bearer" give a token, which is trimmed; "BEARER", a missing token and other
  // schemes give none, and a later header replaces an earlier one, so a later invalid length
  // resets the length to 0.
  const Case cases[] = {
      {"plain", "GET /a?b=1 HTTP/1.1\r\nHost: x\r\n\r\n", true, "GET", "/a?b=1", "", 0},
      {"no version", "GET /a\r\n\r\n", true, "GET", "/a", "", 0},
      {"extra words ignored", "POST  /x  HTTP/1.1 trailing\r\n\r\n", true, "POST", "/x", "", 0},
      {"bare LF lines", "GET /a HTTP/1.1\nContent-Length: 7\n\r\n", true, "GET", "/a", "", 7},
      {"no target", "GET\r\n\r\n", false, "", "", "", 0},
      {"empty line", "\r\n\r\n", false, "", "", "", 0},
      {"bearer", "GET / HTTP/1.1\r\nAuthorization: Bearer abc\r\n\r\n", true, "GET", "/", "abc", 0},
      {"bearer lower, padded", "GET / HTTP/1.1\r\nauthorization:   bearer   abc  \r\n\r\n", true, "GET", "/", "abc", 0},
      {"bearer other case", "GET / HTTP/1.1\r\nAuthorization: BEARER abc\r\n\r\n", true, "GET", "/", "", 0},
      {"bearer alone", "GET / HTTP/1.1\r\nAuthorization: Bearer\r\n\r\n", true, "GET", "/", "", 0},
      {"basic", "GET / HTTP/1.1\r\nAuthorization: Basic abc\r\n\r\n", true, "GET", "/", "", 0},
      {"later header wins", "GET / HTTP/1.1\r\nAuthorization: Bearer a\r\nAUTHORIZATION: Bearer b\r\n\r\n", true, "GET",
       "/", "b", 0},
      {"name trimmed and lower-cased", "POST / HTTP/1.1\r\n  Content-LENGTH  :  42 \r\n\r\n", true, "POST", "/", "", 42},
      {"line without colon ignored", "POST / HTTP/1.1\r\nnonsense\r\nContent-Length: 3\r\n\r\n", true, "POST", "/", "", 3},
      {"later length wins", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 12a\r\n\r\n", true, "POST", "/", "",
       0},
      {"headers stop at the first blank line", "POST / HTTP/1.1\n\nContent-Length: 3\r\n\r\n", true, "POST", "/", "", 0},
  };
  // ASSERT stops at a mismatch in whether the head parsed, so the field checks never read a head
  // that is absent.
  for (const auto& c : cases) {
    auto h = ParseHead(c.head);
    ASSERT_EQ(h.has_value(), c.parses) << c.name;
    if (!h) continue;
    EXPECT_EQ(h->method, c.method) << c.name;
    EXPECT_EQ(h->target, c.target) << c.name;
    EXPECT_EQ(h->token, c.token) << c.name;
    EXPECT_EQ(h->content_length, c.length) << c.name;
  }
}

TEST(HttpFraming, HeadEnd) {
  // The result is the offset just past the terminator: "GET / HTTP/1.1" is 14 bytes, and the CRLF
  // CRLF brings it to 18; two bare LFs do not count as a terminator, although ParseHead accepts
  // bare LF lines.
  EXPECT_EQ(FindHeadEnd("GET / HTTP/1.1\r\n\r\nbody"), 18u);
  EXPECT_EQ(FindHeadEnd("GET / HTTP/1.1\r\n\r"), std::string::npos);
  EXPECT_EQ(FindHeadEnd("GET / HTTP/1.1\n\n"), std::string::npos);
  // Searching from a later offset still finds a terminator that straddles it.
  EXPECT_EQ(FindHeadEnd("ab\r\n\r\n", 2), 6u);
}

// '+' becomes a space while "%2b" gives a literal '+'; a malformed escape is kept as written, so
// "%%41" keeps the first '%' and decodes "%41" to 'A'; decoded bytes that are not valid UTF-8
// become U+FFFD (EF BF BD).
TEST(HttpFraming, PercentDecoding) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"/api%2Fwifi%2Finfo", "/api/wifi/info"},
      {"/a+b", "/a b"},
      {"/%2b", "/+"},
      {"/%zz", "/%zz"},
      {"/%4", "/%4"},
      {"/%", "/%"},
      {"/%%41", "/%A"},
      {"/%C3%A9t%C3%A9", "/été"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%C3", "/\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
}

TEST(HttpFraming, RequestFromHead) {
  // Only the path is %-decoded; the query stays raw, so "%41" survives in it; the body is cut to
  // the head's length of 5, and a body shorter than its stated length is kept as it is.
  RequestHead h{"POST", "/api%2Fwifi/login?x=%41&y", "tok", 5};
  Request r = MakeRequest(h, "0123456789");
  EXPECT_EQ(r.path, "/api/wifi/login");
  EXPECT_EQ(r.query, "x=%41&y");
  EXPECT_EQ(r.token, "tok");
  EXPECT_EQ(r.body, "01234");
  EXPECT_EQ(MakeRequest({"GET", "/a", "", 50}, "short").body, "short");
}

TEST(HttpFraming, ResponseBytes) {
  // The fixed headers always come in this order, and 11 is the byte count of {"ok":true}.
  EXPECT_EQ(SerializeResponse({200, "application/json; charset=utf-8", "{\"ok\":true}"}),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 11\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n{\"ok\":true}");
  EXPECT_EQ(SerializeResponse({204, "text/plain", ""}),
            "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
  // Length counts bytes, not characters.
  EXPECT_NE(SerializeResponse({200, "text/plain", "é"}).find("Content-Length: 2\r\n"), std::string::npos);
  struct Case {
    int code;
    const char* reason;
  };
  // A code with no phrase of its own, such as 302, falls back to "Internal Server Error".
  const Case reasons[] = {{200, "OK"},           {204, "No Content"},         {400, "Bad Request"},
                          {401, "Unauthorized"}, {403, "Forbidden"},          {404, "Not Found"},
                          {405, "Method Not Allowed"}, {409, "Conflict"},    {413, "Payload Too Large"},
                          {429, "Too Many Requests"},  {500, "Internal Server Error"},
                          {302, "Internal Server Error"}};
  for (const auto& c : reasons) EXPECT_EQ(ReasonPhrase(c.code), c.reason) << c.code;
}

}  // namespace
}  // namespace veldra::http
