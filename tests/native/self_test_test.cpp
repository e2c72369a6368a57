/*
 * Exercises the host's self-test parts: EvaluateSelfTest judging the probe's JSON report, the
 * SelfTestSequence event machine, DecideNavigation's allow-or-refuse choice, and
 * RunHeadlessSelfTest against a temporary data folder. GoodReport builds a report that every check
 * accepts. The fault tables overwrite one key of it at a time, so each failure is tied to the
 * reason text it must start with. SavedFile puts on disk the file the report names, holding the
 * marker "autotest-2", so the verdict's file check reads real content. Sequence binds a run to two
 * string streams so tests can assert exactly what reaches output and error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "host_test_support.h"
#include "host/headless_self_test.h"
#include "host/navigation.h"
#include "host/self_test.h"

namespace veldra {
namespace {

// The file the probe saved through the bridge, holding the marker.
const std::filesystem::path& SavedFile() {
  // Static, so the directory and the file inside it last for the whole test program; SavedFile
  // hands out a reference that GoodReport and the fault table keep using across tests.
  static const testing::TempDir dir("veldra-autotest-");
  // The lambda runs once, on the first call, and writes the same marker the tests pass as
  // expected; a test that expects a different marker then finds this file stale.
  static const std::filesystem::path file = [] {
    const auto p = dir.path() / "autotest-veldra.txt";
    testing::WriteFile(p, "autotest-2");
    return p;
  }();
  return file;
}

// Each key feeds one check. The two bridge entries must hold these exact refusal texts: a reply
// that wraps the same message differently still fails, as a fault case shows. A null idbPrecedent
// is listed as "aucun".
Json GoodReport() {
  return Json{{"securise", true},
              {"fichier", SavedFile().string()},
              {"subtle", true},
              {"uuid", true},
              {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
              {"localPrecedent", "autotest-1"},
              {"localRelu", "autotest-2"},
              {"idbPrecedent", nullptr},
              {"idbRelu", "autotest-2"},
              {"pontInconnue", {{"erreur", "Commande inconnue : commande_autotest_inconnue"}}},
              {"pontLien",
               {{"erreur", "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée."}}},
              {"impression", true}};
}

TEST(SelfTestVerdict, PassesOnlyWhenEveryCheckHolds) {
  // The last argument is a count; the same report with 0 fails on the print check, as the end of
  // this test shows.
  const SelfTestVerdict good = EvaluateSelfTest(GoodReport(), "autotest-2", 1);
  EXPECT_TRUE(good.ok) << good.reason;
  // The marker found from the previous run is reported for scripts to check.
  EXPECT_NE(std::find(good.lines.begin(), good.lines.end(), "marqueur précédent localStorage : autotest-1"),
            good.lines.end());
  EXPECT_NE(std::find(good.lines.begin(), good.lines.end(), "marqueur précédent IndexedDB : aucun"), good.lines.end());

  // Each fault overwrites or adds one key and names the prefix the reason must start with. The
  // keys ending in Erreur are absent from the good report: adding one fails its check, and its
  // text is appended to the reason in parentheses.
  const struct {
    const char* key;
    Json value;
    const char* reason_start;
  } faults[] = {
      {"securise", false, "la page n'est pas un contexte sécurisé"},
      {"subtle", false, "crypto.subtle absent"},
      {"uuid", nullptr, "crypto.randomUUID absent"},
      {"sha256", "erreur NotSupportedError", "SHA-256"},
      {"localRelu", "autotest-1", "localStorage inutilisable"},
      {"localErreur", "SecurityError", "localStorage inutilisable (SecurityError)"},
      {"idbRelu", nullptr, "IndexedDB inutilisable"},
      {"idbErreur", "UnknownError", "IndexedDB inutilisable (UnknownError)"},
      {"pontInconnue", {{"accepte", true}}, "le pont n'a pas refusé"},
      {"pontInconnue", {{"erreur", "rejet sans Error : Commande inconnue : commande_autotest_inconnue"}},
       "le pont n'a pas refusé"},
      {"pontLien", nullptr, "le pont n'a pas transmis"},
      {"fichier", nullptr, "le pont n'a pas enregistré le fichier"},
      {"fichier", (SavedFile().parent_path() / "absent.txt").string(), "le pont n'a pas enregistré le fichier"},
      {"fichierErreur", "Échec d'enregistrement : disque plein",
       "le pont n'a pas enregistré le fichier de l'auto-test (Échec d'enregistrement : disque plein)"},
      {"impression", false, "la demande d'impression"},
      {"impressionErreur", "TypeError", "la demande d'impression du cadre invisible n'a pas atteint la fenêtre (TypeError)"},
  };
  // A fresh good report per case, so exactly one check is broken each time.
  for (const auto& f : faults) {
    Json report = GoodReport();
    report[f.key] = f.value;
    const SelfTestVerdict v = EvaluateSelfTest(report, "autotest-2", 1);
    EXPECT_FALSE(v.ok) << f.key;
    // rfind with position 0 only tries a match at the very start, so this is a starts-with test.
    EXPECT_EQ(v.reason.rfind(f.reason_start, 0), 0u) << f.key << ": " << v.reason;
  }
  EXPECT_FALSE(EvaluateSelfTest(Json("not an object"), "m", 1).ok);
  // a file left by an earlier run holds the earlier marker
  Json later = GoodReport();
  // Both storage reads and the expected marker say "autotest-3", but SavedFile still holds
  // "autotest-2", so only the file check can fail.
  later["localRelu"] = later["idbRelu"] = "autotest-3";
  const SelfTestVerdict stale = EvaluateSelfTest(later, "autotest-3", 1);
  EXPECT_EQ(stale.reason.rfind("le pont n'a pas enregistré le fichier", 0), 0u) << stale.reason;
  // the page asked, but the window never heard of it
  const SelfTestVerdict unheard = EvaluateSelfTest(GoodReport(), "autotest-2", 0);
  EXPECT_FALSE(unheard.ok);
  // Exact equality: with a zero count the reason carries no detail in parentheses.
  EXPECT_EQ(unheard.reason, "la demande d'impression du cadre invisible n'a pas atteint la fenêtre");
}

using Next = SelfTestSequence::Next;

// out and err are declared before run, so they are already constructed when run is initialised
// with them; 20 is the limit in seconds that the timeout reasons quote.
struct Sequence {
  std::ostringstream out, err;
  SelfTestSequence run{"autotest-2", 20, out, err};
};

// The order the happy path needs: page load, then polling with one mount check per tick, one probe
// once mounted, then the report.
TEST(SelfTestSequence, LoadPollMountProbeFinish) {
  Sequence s;
  // Before PageLoaded a tick still asks for a check, but an unmounted answer leads nowhere.
  EXPECT_EQ(s.run.PollTick(), Next::kCheckMounted) << "polling is harmless before the load too";
  EXPECT_EQ(s.run.MountedChecked(false, std::chrono::milliseconds(5)), Next::kNothing);
  EXPECT_EQ(s.run.PageLoaded(), Next::kStartPolling);
  EXPECT_EQ(s.run.PageLoaded(), Next::kNothing) << "a second load event starts nothing";
  EXPECT_EQ(s.run.PollTick(), Next::kCheckMounted);
  // While a check is outstanding, further ticks return kNothing; only after MountedChecked reports
  // back may the next tick ask again.
  EXPECT_EQ(s.run.PollTick(), Next::kNothing) << "one check at a time";
  EXPECT_EQ(s.run.MountedChecked(false, std::chrono::milliseconds(30)), Next::kNothing);
  EXPECT_EQ(s.run.PollTick(), Next::kCheckMounted);
  // The elapsed time of the first mounted check is the one printed below; the later 1300 ms answer
  // is ignored.
  EXPECT_EQ(s.run.MountedChecked(true, std::chrono::milliseconds(1234)), Next::kRunProbe);
  EXPECT_EQ(s.run.PollTick(), Next::kNothing) << "mounted: no more checks";
  EXPECT_EQ(s.run.MountedChecked(true, std::chrono::milliseconds(1300)), Next::kNothing) << "probe runs once";
  s.run.PrintRequested();
  EXPECT_EQ(s.run.ProbeAnswered(GoodReport().dump()), Next::kFinish);
  EXPECT_TRUE(s.run.done());
  EXPECT_EQ(s.run.exit_code(), 0);
  const std::string out = s.out.str();
  // Output must start with the mount line, contain the written marker and end with the success
  // line, while the error stream stays empty.
  EXPECT_EQ(out.rfind("front end monté en 1234 ms\n", 0), 0u) << out;
  EXPECT_NE(out.find("marqueur écrit : autotest-2\n"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("auto-test réussi\n")) << out;
  EXPECT_EQ(s.err.str(), "");
  // Late events after the end change nothing and print nothing.
  EXPECT_EQ(s.run.TimedOut(), Next::kNothing);
  EXPECT_EQ(s.run.WindowClosed(), Next::kNothing);
  EXPECT_EQ(s.run.exit_code(), 0);
  EXPECT_EQ(s.err.str(), "");
}

// Every case uses a fresh run. The failing step must return kFinish, set exit code 1 and write
// exactly one error line, after which later timeouts and even a good report have no effect.
TEST(SelfTestSequence, FailuresEndItOnceWithTheirReason) {
  const struct {
    const char* name;
    std::function<Next(SelfTestSequence&)> steps;
    const char* reason;
  } cases[] = {
      {"timeout before the load", [](SelfTestSequence& r) { return r.TimedOut(); },
       "délai de 20 s dépassé (étape : chargement de la page)"},
      {"timeout while mounting",
       [](SelfTestSequence& r) {
         // The timeout reason names the stage reached: before the load, after it while mounting,
         // and after the mount while the probe runs.
         r.PageLoaded();
         return r.TimedOut();
       },
       "délai de 20 s dépassé (étape : montage du front end)"},
      {"timeout in the probe",
       [](SelfTestSequence& r) {
         r.PageLoaded();
         r.PollTick();
         r.MountedChecked(true, std::chrono::milliseconds(1));
         return r.TimedOut();
       },
       "délai de 20 s dépassé (étape : sonde dans la page)"},
      {"probe rejected", [](SelfTestSequence& r) { return r.ProbeFailed("SyntaxError"); },
       "la sonde a échoué dans la page : SyntaxError"},
      {"report not JSON", [](SelfTestSequence& r) { return r.ProbeAnswered("undefined"); }, "rapport illisible"},
      {"page not found", [](SelfTestSequence& r) { return r.LoadFailed("veldra://app/index.html", "404"); },
       "chargement impossible de veldra://app/index.html : 404"},
      {"web process out of memory", [](SelfTestSequence& r) { return r.WebProcessEnded(true); },
       "processus web terminé : mémoire dépassée"},
      {"web process crashed", [](SelfTestSequence& r) { return r.WebProcessEnded(false); },
       "processus web terminé : arrêt anormal"},
      {"window closed", [](SelfTestSequence& r) { return r.WindowClosed(); }, "fenêtre fermée avant la fin"},
  };
  for (const auto& c : cases) {
    Sequence s;
    EXPECT_EQ(c.steps(s.run), Next::kFinish) << c.name;
    EXPECT_EQ(s.run.exit_code(), 1) << c.name;
    EXPECT_EQ(s.err.str(), std::string("auto-test échoué : ") + c.reason + "\n") << c.name;
    EXPECT_EQ(s.run.TimedOut(), Next::kNothing) << c.name;
    EXPECT_EQ(s.run.ProbeAnswered(GoodReport().dump()), Next::kNothing) << c.name;
    EXPECT_EQ(s.run.exit_code(), 1) << c.name;
  }
}

// As navigations, only the app's own scheme in exact lowercase, about:, blob: and data: pass;
// other schemes, an uppercase or longer scheme name and an empty URI are refused. New windows are
// refused in both cases shown, even for the app's own URL, while kOther passes an https address.
TEST(Navigation, TheWindowShowsTheApplicationOnly) {
  const struct {
    NavigationKind kind;
    const char* uri;
    NavigationVerdict verdict;
  } cases[] = {
      {NavigationKind::kNavigation, "veldra://app/index.html", NavigationVerdict::kAllow},
      {NavigationKind::kNavigation, "veldra:other", NavigationVerdict::kAllow},
      {NavigationKind::kNavigation, "about:blank", NavigationVerdict::kAllow},
      {NavigationKind::kNavigation, "blob:veldra://app/1234", NavigationVerdict::kAllow},
      {NavigationKind::kNavigation, "data:text/html,<p>", NavigationVerdict::kAllow},
      {NavigationKind::kNavigation, "https://wa.me/221770000000", NavigationVerdict::kRefuse},
      {NavigationKind::kNavigation, "http://127.0.0.1:47820/", NavigationVerdict::kRefuse},
      {NavigationKind::kNavigation, "file:///etc/passwd", NavigationVerdict::kRefuse},
      {NavigationKind::kNavigation, "VELDRA://app/index.html", NavigationVerdict::kRefuse},
      {NavigationKind::kNavigation, "veldrax://app/", NavigationVerdict::kRefuse},
      {NavigationKind::kNavigation, "", NavigationVerdict::kRefuse},
      {NavigationKind::kNewWindow, "veldra://app/index.html", NavigationVerdict::kRefuse},
      {NavigationKind::kNewWindow, "about:blank", NavigationVerdict::kRefuse},
      {NavigationKind::kOther, "https://example.org/", NavigationVerdict::kAllow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecideNavigation(c.kind, c.uri), c.verdict) << static_cast<int>(c.kind) << " " << c.uri;
  }
}

}  // namespace
}  // namespace veldra

namespace veldra {
namespace {

// Outside Windows, XDG_DATA_HOME points into a temporary folder so the data folder is created
// there; the run must exit 0 with an empty error stream and report each of the four facts.
TEST(HeadlessSelfTest, ChecksTheStoreTheFoldersAndTheWifiServer) {
  testing::TempDir data;
  testing::EnvOverride env;
#ifndef _WIN32
  env.Set("XDG_DATA_HOME", data.path().string());
#endif
  std::ostringstream out, err;
  EXPECT_EQ(RunHeadlessSelfTest(out, err), 0) << err.str();
  EXPECT_TRUE(err.str().empty()) << err.str();
  for (const char* fact : {"magasin d'actifs : ", "dossier de données : ", "dossier Documents : ",
                           "serveur Wi-Fi : /api/wifi/info répond sur le port "}) {
    EXPECT_NE(out.str().find(fact), std::string::npos) << fact << "\n" << out.str();
  }
  EXPECT_TRUE(out.str().ends_with("auto-test réussi\n")) << out.str();

#ifndef _WIN32
  // A file where the data folder should be: the check fails and says where.
  testing::WriteFile(data.path() / "fichier", "x");
  // A regular file where the data folder should be makes its creation fail: exit code 1, an error
  // starting with the data-folder message, and no success line.
  env.Set("XDG_DATA_HOME", (data.path() / "fichier").string());
  std::ostringstream out2, err2;
  EXPECT_EQ(RunHeadlessSelfTest(out2, err2), 1);
  EXPECT_EQ(err2.str().rfind("auto-test échoué : dossier de données impossible à créer (", 0), 0u) << err2.str();
  EXPECT_EQ(out2.str().find("auto-test réussi"), std::string::npos);
#endif
}

}  // namespace
}  // namespace veldra
