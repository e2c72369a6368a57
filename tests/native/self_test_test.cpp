#include <gtest/gtest.h>

#include "main/self_test.h"

namespace veldra {
namespace {

Json GoodReport() {
  return Json{{"securise", true},
              {"subtle", true},
              {"uuid", true},
              {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
              {"localPrecedent", "autotest-1"},
              {"localRelu", "autotest-2"},
              {"idbPrecedent", nullptr},
              {"idbRelu", "autotest-2"},
              {"pontInconnue", {{"erreur", "Commande inconnue : commande_autotest_inconnue"}}},
              {"pontLien",
               {{"erreur", "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée."}}}};
}

TEST(SelfTestVerdict, PassesOnlyWhenEveryCheckHolds) {
  const SelfTestVerdict good = EvaluateSelfTest(GoodReport(), "autotest-2");
  EXPECT_TRUE(good.ok) << good.reason;
  // The marker found from the previous run is reported for scripts to check.
  EXPECT_NE(std::find(good.lines.begin(), good.lines.end(), "marqueur précédent localStorage : autotest-1"),
            good.lines.end());
  EXPECT_NE(std::find(good.lines.begin(), good.lines.end(), "marqueur précédent IndexedDB : aucun"), good.lines.end());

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
  };
  for (const auto& f : faults) {
    Json report = GoodReport();
    report[f.key] = f.value;
    const SelfTestVerdict v = EvaluateSelfTest(report, "autotest-2");
    EXPECT_FALSE(v.ok) << f.key;
    EXPECT_EQ(v.reason.rfind(f.reason_start, 0), 0u) << f.key << ": " << v.reason;
  }
  EXPECT_FALSE(EvaluateSelfTest(Json("not an object"), "m").ok);
}

}  // namespace
}  // namespace veldra
