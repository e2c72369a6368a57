/*
 * Checks the compiled-in front-end store against the built folder on disk, the mapping from URL
 * paths to store paths, the shared responder that turns a path into an HTTP answer, and the
 * executable's --serve mode over a real loopback TCP connection. The store tests compare
 * AssetPaths and FindAsset with VELDRA_DIST_DIR. The responder test builds its own AssetSources
 * from a small embedded map with a folder behind it. The process tests start the program on port
 * 0, read the address line it prints, then send raw HTTP/1.1 requests through Exchange and Fetch
 * and read headers back with Header.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

#include "host_test_support.h"
#include "assets/responder.h"
#include "assets/asset_store.h"
#include "platform/socket.h"

namespace veldra {
namespace {

using testing::Child;
using testing::ReadFile;
namespace fs = std::filesystem;

TEST(AssetStore, HoldsEveryFileOfTheBuiltFrontEndByteForByte) {
  const fs::path dist = VELDRA_DIST_DIR;
  std::vector<std::string> on_disk;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    // generic_string gives forward slashes on every platform, the same form the store keys are
    // compared in.
    if (e.is_regular_file()) on_disk.push_back(fs::relative(e.path(), dist).generic_string());
  }
  // The directory walk has no set order, so the disk list is sorted; the vector equality below
  // then also requires AssetPaths to come back sorted, each file once and nothing extra.
  std::sort(on_disk.begin(), on_disk.end());
  const auto paths = AssetPaths();
  ASSERT_EQ(std::vector<std::string>(paths.begin(), paths.end()), on_disk);
  for (const auto& p : on_disk) {
    const auto asset = FindAsset(p);
    ASSERT_TRUE(asset) << p;
    // A byte-for-byte comparison, so any change to a file's bytes in the embedding fails here,
    // naming the path.
    EXPECT_EQ(asset->bytes, ReadFile(dist / p)) << p;
  }
}

// Media types are checked by extension only; files with other extensions are looked up but their
// type is left free.
TEST(AssetStore, MediaTypesAndMisses) {
  const auto index = FindAsset("index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->mime, "text/html; charset=utf-8");
  EXPECT_NE(index->bytes.find("id=\"root\""), std::string::npos);
  for (const auto p : AssetPaths()) {
    const std::string path(p);
    const auto asset = FindAsset(path);
    ASSERT_TRUE(asset);
    if (path.ends_with(".js")) {
      EXPECT_EQ(asset->mime, "text/javascript; charset=utf-8") << path;
    }
    if (path.ends_with(".css")) {
      EXPECT_EQ(asset->mime, "text/css; charset=utf-8") << path;
    }
    if (path.ends_with(".svg")) {
      EXPECT_EQ(asset->mime, "image/svg+xml; charset=utf-8") << path;
    }
    if (path.ends_with(".png")) {
      EXPECT_EQ(asset->mime, "image/png") << path;
    }
  }
  // FindAsset takes store paths exactly: no leading slash, exact case, no directory entries, no
  // parent steps, and the empty string is a miss rather than the index.
  for (const char* miss : {"", "/index.html", "index.htm", "INDEX.HTML", "assets", "../index.html"}) {
    EXPECT_FALSE(FindAsset(miss)) << miss;
  }
}

// Query and fragment are cut off, percent-escapes become raw bytes, doubled leading slashes
// collapse, and a trailing slash gets index.html; a truncated escape, a non-hex escape or an
// escaped NUL gives no path at all.
TEST(AssetRequest, MapsUrlPathsToStorePaths) {
  const struct {
    const char* url_path;
    std::optional<std::string> expected;
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/index-abc.js", "assets/index-abc.js"},
      {"/assets/index-abc.js?v=2", "assets/index-abc.js"},
      {"/favicon.svg#x", "favicon.svg"},
      {"/medias/logos/logo%20ferme.png", "medias/logos/logo ferme.png"},
      {"/icones/%C3%A9tang.svg", "icones/\xC3\xA9tang.svg"},
      {"//assets/a.js", "assets/a.js"},
      {"/assets/", "assets/index.html"},
      {"/a%2", std::nullopt},
      {"/a%zz", std::nullopt},
      {"/a%00b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetPathForRequest(c.url_path), c.expected) << c.url_path;
}

// One answer for every server: the status, the type, the body, and the two
// protective headers, whatever the path tries.
TEST(AssetResponder, AnswersEveryPathOneWay) {
  // The folder holds one file the map lacks, to show it serves behind the store, and secret.json
  // sits one level above it, out of reach for every traversal case below.
  testing::TempDir root;
  const fs::path folder = root.path() / "dist";
  fs::create_directories(folder / "assets");
  std::ofstream(folder / "assets" / "disque.css") << "body{}";
  std::ofstream(root.path() / "secret.json") << "{}";
  // std::less<> makes the map's lookup transparent, so find accepts the string_view the embedded
  // source receives.
  const std::map<std::string, AssetData, std::less<>> store = {
      {"index.html", {"<html></html>", "text/html; charset=utf-8"}},
      {"assets/app.js", {"run()", "application/javascript; charset=utf-8"}},
      {"medias/logo ferme.png", {"PNG", "image/png"}},
      {"a+b.js", {"plus", "application/javascript; charset=utf-8"}},
      {"icones/\xC3\xA9tang.svg", {"<svg/>", "image/svg+xml"}},
  };
  AssetSources sources;
  // The embedded source is any callable from path to optional data; mirroring the map lets the
  // test fix every answer.
  sources.embedded = [&store](std::string_view path) -> std::optional<AssetData> {
    const auto it = store.find(path);
    if (it == store.end()) return std::nullopt;
    return it->second;
  };
  sources.folder = folder;
  // /assets/ maps to assets/index.html, which neither source holds, hence 404; the last four cases
  // climb toward secret.json with raw or escaped dots and slashes and must all end in the same
  // 404.
  const struct {
    std::string path;
    int status;
    std::string body;
  } cases[] = {
      {"/", 200, "<html></html>"},
      {"/index.html?v=2#top", 200, "<html></html>"},
      {"/assets/app.js", 200, "run()"},
      {"//assets/app.js", 200, "run()"},
      {"/assets/app%2Ejs", 200, "run()"},
      {"/medias/logo%20ferme.png", 200, "PNG"},
      {"/a+b.js", 200, "plus"},  // "+" is a plus in a path, not a space
      {"/icones/%C3%A9tang.svg", 200, "<svg/>"},
      {"/assets/disque.css", 200, "body{}"},  // the folder behind the store
      {"/absent.js", 404, "Not Found"},
      {"/assets/", 404, "Not Found"},
      {"/a%2", 404, "Not Found"},
      {"/a%zz.js", 404, "Not Found"},
      {"/assets/app.js%00.png", 404, "Not Found"},
      {"/../secret.json", 404, "Not Found"},
      {"/assets/../../secret.json", 404, "Not Found"},
      {"/%2e%2e/secret.json", 404, "Not Found"},
      {"/assets/%2E%2E%2F..%2Fsecret.json", 404, "Not Found"},
  };
  for (const auto& c : cases) {
    const http::Response r = AssetResponse(c.path, sources);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    // Returns the first header with that exact name, or an empty string when there is none.
    const auto header = [&r](std::string_view name) {
      for (const auto& [n, v] : r.headers) {
        if (n == name) return v;
      }
      return std::string();
    };
    EXPECT_EQ(header("X-Content-Type-Options"), "nosniff") << c.path;
    // The security policy goes only on a 200; on a 404 the header must be absent, which the empty
    // default expresses.
    EXPECT_EQ(header("Content-Security-Policy"), c.status == 200 ? std::string(kContentSecurityPolicy) : "")
        << c.path;
    // Error bodies are plain text whatever extension was asked for, e.g. /a%zz.js.
    if (c.status == 404) EXPECT_EQ(r.content_type, "text/plain") << c.path;
  }
}

// --serve, through a real TCP connection to 127.0.0.1.
struct HttpAnswer {
  // A status of 0 means the exchange failed: no connection, a short send, or no complete head.
  int status = 0;
  std::string head;
  std::string body;
};

// Reads until the peer closes, then splits at the first blank line. The status is the three
// characters at offset 9, after "HTTP/1.1 "; the 12-byte minimum makes that substring exist.
HttpAnswer Exchange(int port, const std::string& req) {
  HttpAnswer a;
  platform::IoError err;
  const platform::Socket s = platform::ConnectLoopback(static_cast<uint16_t>(port), &err);
  if (!s.valid()) return a;
  if (platform::SendSome(s, req.data(), req.size()).n != req.size()) return a;
  std::string raw;
  char buf[65536];
  for (;;) {
    const platform::IoResult r = platform::ReceiveSome(s, buf, sizeof buf);
    // The loop ends only when the server closes or an error occurs; Fetch asks for the close with
    // Connection: close.
    if (r.status != platform::IoStatus::kOk || r.n == 0) break;
    raw.append(buf, r.n);
  }
  const size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos || raw.size() < 12) return a;
  a.head = raw.substr(0, end);
  a.body = raw.substr(end + 4);
  a.status = std::stoi(raw.substr(9, 3));
  return a;
}

HttpAnswer Fetch(int port, const std::string& method, const std::string& target) {
  return Exchange(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// Case-insensitive search; the leading CRLF keeps the match off the status line, and the value
// runs to the next carriage return.
std::string Header(const HttpAnswer& a, const std::string& name) {
  std::regex re("\r\n" + name + ": ([^\r]*)", std::regex::icase);
  std::smatch m;
  return std::regex_search(a.head, m, re) ? m[1].str() : std::string();
}

TEST(ServeProcess, ServesTheStoreOnLoopbackWithMediaTypesAnd404) {
  // Port 0 lets the system pick a free port, which the program reports on its first line.
  Child host({VELDRA_EXECUTABLE, "--serve", "--port", "0"}, {});
  const auto line = host.ReadLine();
  ASSERT_TRUE(line) << "no address line";
  std::smatch m;
  // The whole line must match, trailing slash included; the captured digits are the port.
  const std::regex re(R"(^VELDRA Ondivo servi sur http://127\.0\.0\.1:(\d+)/$)");
  ASSERT_TRUE(std::regex_match(*line, m, re)) << *line;
  const int port = std::stoi(m[1].str());
  ASSERT_GT(port, 0);

  const HttpAnswer root = Fetch(port, "GET", "/");
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(Header(root, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(root.body, FindAsset("index.html")->bytes);

  // Each store path, fetched with one leading slash, must return the store's own type and bytes.
  for (const auto p : AssetPaths()) {
    const std::string path(p);
    const HttpAnswer a = Fetch(port, "GET", "/" + path);
    EXPECT_EQ(a.status, 200) << path;
    EXPECT_EQ(Header(a, "Content-Type"), FindAsset(path)->mime) << path;
    EXPECT_EQ(a.body, FindAsset(path)->bytes) << path;
  }

  const struct {
    const char* method;
    const char* target;
    int status;
  } cases[] = {
      {"GET", "/introuvable.js", 404},
      {"GET", "/assets/../../etc/passwd", 404},
      {"GET", "/%2e%2e/etc/passwd", 404},
      {"POST", "/", 405},
      {"DELETE", "/index.html", 405},
  };
  for (const auto& c : cases) {
    const HttpAnswer a = Fetch(port, c.method, c.target);
    EXPECT_EQ(a.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(Header(a, "X-Content-Type-Options"), "nosniff") << c.method << " " << c.target;
  }
  EXPECT_EQ(Fetch(port, "GET", "/introuvable.js").body, "Not Found");
  // A 405 lists the allowed methods in Allow.
  EXPECT_EQ(Header(Fetch(port, "POST", "/"), "Allow"), "GET, HEAD");
  EXPECT_EQ(Header(root, "Content-Security-Policy"), kContentSecurityPolicy);
  EXPECT_EQ(Header(root, "X-Content-Type-Options"), "nosniff");

  // HEAD: the GET's head, no body.
  const HttpAnswer head = Fetch(port, "HEAD", "/");
  EXPECT_EQ(head.status, 200);
  // HEAD reports the GET body's length while sending no body.
  EXPECT_EQ(Header(head, "Content-Length"), std::to_string(root.body.size()));
  EXPECT_EQ(head.body, "");
  // Framing errors get their HTTP answer.
  EXPECT_EQ(Exchange(port, "GET /\r\n\r\n").status, 400);
  EXPECT_EQ(Exchange(port, "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n").status, 414);
}

// 70000 exceeds the 16-bit port range: no address line is printed and the program exits with
// status 2.
TEST(ServeProcess, RefusesAnInvalidPort) {
  Child host({VELDRA_EXECUTABLE, "--serve", "--port", "70000"}, {});
  EXPECT_FALSE(host.ReadLine());
  EXPECT_EQ(host.Wait(), 2);
}

}  // namespace
}  // namespace veldra
