// The front end served to collaborators' browsers.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "wifi/pages.h"
#include "wifi_test_support.h"

namespace veldra::wifi::testing {
namespace {

// The search restarts one character past each match, so overlapping occurrences are counted too.
std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(WifiPages, MarkerGoesOnceBeforeTheHeadCloses) {
  const std::string marker(kHostMarker);
  // The marker is 44 bytes long.
  EXPECT_EQ(marker.size(), 44u);
  EXPECT_EQ(MarkPage("<html><head><title>t</title></head><body></body></html>"),
            "<html><head><title>t</title>" + marker + "</head><body></body></html>");
  // A page with no head gets the marker at its very start.
  EXPECT_EQ(MarkPage("<p>no head</p>"), marker + "<p>no head</p>");
  // A closing head tag quoted further down (inline script) is left alone.
  std::string page = MarkPage("<head></head><script>let s = \"</head>\";</script>");
  EXPECT_EQ(Count(page, marker), 1u);
  // Offset 6 is just past "<head>", so the marker goes before the first closing tag, not the
  // quoted one inside the script.
  EXPECT_EQ(page.find(marker), 6u);
  // An invalid byte such as \xFF comes back as U+FFFD, encoded EF BF BD, ahead of the marker.
  EXPECT_EQ(MarkPage("<head>\xFF</head>"), "<head>\xEF\xBF\xBD" + marker + "</head>");
}

// Fixture serving from two sources: an in-memory store for embedded files and a temporary folder
// on disk.
class WifiPagesServing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(disk.path / "assets");
    std::ofstream(disk.path / "assets" / "disque.css") << "body{}";
    std::ofstream(disk.path / "notes.TXT") << "txt";
    // A file beside the served folder, named after it, that can only be reached by climbing out
    // with "..".
    std::ofstream(disk.path.parent_path() / (disk.path.filename().string() + "-secret.json")) << "{}";
    std::filesystem::create_directories(disk.path / "dossier.d");
    // Embedded lookups use the path without its leading slash and return a copy of the stored
    // entry.
    src.embedded = [this](std::string_view path) -> std::optional<AssetData> {
      auto it = store.find(std::string(path));
      if (it == store.end()) return std::nullopt;
      return it->second;
    };
    src.folder = disk.path;
  }
  void TearDown() override {
    // The secret file lies outside the temporary folder, so it is removed here.
    std::filesystem::remove(disk.path.parent_path() / (disk.path.filename().string() + "-secret.json"));
  }
  TempDir disk;
  std::map<std::string, AssetData> store = {
      {"index.html", {"<html><head></head><body>app</body></html>", "text/html; charset=utf-8"}},
      {"assets/app.js", {"console.log(1)", "application/javascript; charset=utf-8"}},
  };
  AssetSources src;
};

TEST_F(WifiPagesServing, WhichPathGetsWhat) {
  const std::string page = "<html><head>" + std::string(kHostMarker) + "</head><body>app</body></html>";
  struct Case {
    std::string path;
    int status;
    std::string type;
    std::string body;
  };
  // Unknown paths such as /equipe and /rejoindre-equipe/x.y get the marked index, while
  // /index.html itself comes back unmarked. Disk files take their type from the extension,
  // including uppercase ".TXT". Missing assets, "..", directories and an embedded NUL all give a
  // plain 404.
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", page},
      {"/rejoindre-equipe", 200, "text/html; charset=utf-8", page},
      {"/rejoindre-equipe/", 200, "text/html; charset=utf-8", page},
      {"/rejoindre-equipe/x.y", 200, "text/html; charset=utf-8", page},
      {"/rejoindre-equipement", 200, "text/html; charset=utf-8", page},
      {"/equipe", 200, "text/html; charset=utf-8", page},
      {"/icones/", 200, "text/html; charset=utf-8", page},
      {"/index.html", 200, "text/html; charset=utf-8", "<html><head></head><body>app</body></html>"},
      {"/assets/app.js", 200, "application/javascript; charset=utf-8", "console.log(1)"},
      {"//assets/app.js", 200, "application/javascript; charset=utf-8", "console.log(1)"},
      {"/assets/disque.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/notes.TXT", 200, "text/plain; charset=utf-8", "txt"},
      {"/assets/inexistant.js", 404, "text/plain", "Not Found"},
      {"/assets/../index.html", 404, "text/plain", "Not Found"},
      {"/../" + disk.path.filename().string() + "-secret.json", 404, "text/plain", "Not Found"},
      {"/dossier.d", 404, "text/plain", "Not Found"},
      {std::string("/assets/app.js\0.png", 19), 404, "text/plain", "Not Found"},
  };
  for (const auto& c : cases) {
    Response r = ServeFrontEnd(c.path, src);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.content_type, c.type) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
}

TEST_F(WifiPagesServing, MissingPage) {
  // Without index.html the page route has nothing to fall back to.
  store.erase("index.html");
  Response r = ServeFrontEnd("/", src);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.content_type, "text/plain");
  EXPECT_EQ(r.body, "index.html introuvable");
}

// The real embedded front end, fetched like a collaborator's browser does.
TEST(WifiPagesEmbedded, CollaboratorGetsTheMarkedPageAndAssets) {
  // Clearing the folder leaves only the embedded files to serve.
  TestRuntime t([](WifiConfig& c) { c.assets.folder.clear(); });
  std::uint16_t port = t.Start(Json::object());
  auto index = FindAsset("index.html");
  ASSERT_TRUE(index.has_value());
  // The marker is added when the page is served, never stored in the embedded copy.
  EXPECT_EQ(Count(index->bytes, kHostMarker), 0u) << "the owner's window loads the page unmarked";

  // The query string does not change which page is chosen.
  HttpReply r = Get(port, "/rejoindre-equipe?invite=123456");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(Count(r.body, kHostMarker), 1u);
  EXPECT_NE(r.body.find(std::string(kHostMarker) + "</head>"), std::string::npos);

  // Every embedded file comes back byte for byte with its media type.
  for (std::string_view path : AssetPaths()) {
    if (path == "index.html") continue;
    auto asset = FindAsset(path);
    ASSERT_TRUE(asset.has_value()) << path;
    HttpReply a = Get(port, "/" + std::string(path));
    EXPECT_EQ(a.status, 200) << path;
    EXPECT_EQ(a.Header("Content-Type"), asset->mime) << path;
    EXPECT_EQ(a.body, asset->bytes) << path;
  }
}

}  // namespace
}  // namespace veldra::wifi::testing
