/*
 * Supplies the JavaScript the window runs to check the page, and judges the JSON report that
 * script returns. The probe records secure-context and Web Crypto facts, writes the given marker
 * into localStorage and IndexedDB and reads it back, and calls the host bridge with two requests
 * that must be refused. EvaluateSelfTest reads the report through small lookups that tolerate
 * missing or mistyped keys, fills the lines with what was found, then stops at the first failed
 * check. The marker given to EvaluateSelfTest must be the one handed to the probe, since both
 * read-backs are compared with it.
 */
#include "main/self_test.h"

namespace veldra {

std::string_view SelfTestProbeScript() {
  // The script uses top-level await and the free name marqueur, so it only runs as the body of an
  // async function taking that parameter. The values read before writing are kept in the report to
  // show what an earlier run left behind.
  return R"JS(
const r = {};
r.securise = window.isSecureContext === true;
r.subtle = !!(globalThis.crypto && crypto.subtle);
r.uuid = !!(globalThis.crypto && typeof crypto.randomUUID === 'function') &&
  /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(crypto.randomUUID());
try {
  const d = await crypto.subtle.digest('SHA-256', new TextEncoder().encode('abc'));
  r.sha256 = Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, '0')).join('');
} catch (e) { r.sha256 = 'erreur ' + e; }
const CLE = 'veldra-autotest-marqueur';
try {
  r.localPrecedent = localStorage.getItem(CLE);
  localStorage.setItem(CLE, marqueur);
  r.localRelu = localStorage.getItem(CLE);
} catch (e) { r.localErreur = String(e); }
const attendre = (q) => new Promise((ok, ko) => { q.onsuccess = () => ok(q.result); q.onerror = () => ko(q.error); });
try {
  const ouverture = indexedDB.open('veldra-autotest', 1);
  ouverture.onupgradeneeded = () => ouverture.result.createObjectStore('marqueurs');
  const db = await attendre(ouverture);
  r.idbPrecedent = (await attendre(db.transaction('marqueurs').objectStore('marqueurs').get('marqueur'))) ?? null;
  await new Promise((ok, ko) => {
    const t = db.transaction('marqueurs', 'readwrite');
    t.objectStore('marqueurs').put(marqueur, 'marqueur');
    t.oncomplete = () => ok();
    t.onerror = () => ko(t.error);
    t.onabort = () => ko(t.error);
  });
  r.idbRelu = (await attendre(db.transaction('marqueurs').objectStore('marqueurs').get('marqueur'))) ?? null;
  db.close();
} catch (e) { r.idbErreur = String(e); }
const refus = async (nom, args) => {
  try {
    await window.veldraHote.invoke(nom, args);
    return { accepte: true };
  } catch (e) {
    return { erreur: e instanceof Error ? e.message : 'rejet sans Error : ' + String(e) };
  }
};
r.pontInconnue = await refus('commande_autotest_inconnue', {});
r.pontLien = await refus('ouvrir_url_externe', { url: 'http://wa.me/autotest' });
return JSON.stringify(r);
)JS";
}

std::string_view SelfTestMountedScript() {
  return "(() => { const r = document.getElementById('root'); return !!r && r.childElementCount > 0; })()";
}

namespace {

std::string Text(const Json& report, const char* key) {
  const auto it = report.find(key);
  // A missing key and a JSON null both give "aucun". A value that is not a string comes back as
  // its JSON text, so a number never equals an expected string.
  if (it == report.end() || it->is_null()) return "aucun";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

bool Flag(const Json& report, const char* key) {
  const auto it = report.find(key);
  return it != report.end() && it->is_boolean() && it->get<bool>();
}

std::string Refusal(const Json& report, const char* key) {
  const auto it = report.find(key);
  if (it == report.end() || !it->is_object()) return "pas de réponse";
  // The probe sets accepte only when the bridge call resolved, so the mere presence of the key
  // means the command went through.
  if (it->contains("accepte")) return "acceptée";
  return Text(*it, "erreur");
}

}  // namespace

SelfTestVerdict EvaluateSelfTest(const Json& report, std::string_view marker) {
  SelfTestVerdict v;
  if (!report.is_object()) {
    v.reason = "rapport illisible";
    return v;
  }
  const std::string m(marker);
  const std::string unknown = Refusal(report, "pontInconnue");
  const std::string link = Refusal(report, "pontLien");
  // The lines are filled before any check runs, so a failing verdict still carries every fact
  // found.
  v.lines = {
      std::string("contexte sécurisé : ") + (Flag(report, "securise") ? "oui" : "non"),
      std::string("crypto.subtle : ") + (Flag(report, "subtle") ? "oui" : "non"),
      std::string("crypto.randomUUID : ") + (Flag(report, "uuid") ? "oui" : "non"),
      "SHA-256 de abc : " + Text(report, "sha256"),
      "pont, commande inconnue : " + unknown,
      "pont, lien refusé : " + link,
      "marqueur précédent localStorage : " + Text(report, "localPrecedent"),
      "marqueur précédent IndexedDB : " + Text(report, "idbPrecedent"),
      "marqueur écrit : " + m,
  };
  const auto detail = [&](const char* key) {
    // Appends, in parentheses, the error text the probe caught, when it reported one.
    return report.contains(key) ? " (" + Text(report, key) + ")" : std::string();
  };
  const struct {
    bool ok;
    std::string reason;
  } checks[] = {
      {Flag(report, "securise"), "la page n'est pas un contexte sécurisé (isSecureContext)"},
      {Flag(report, "subtle"), "crypto.subtle absent"},
      {Flag(report, "uuid"), "crypto.randomUUID absent ou invalide"},
      {Text(report, "sha256") == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "SHA-256 de crypto.subtle faux"},
      {!report.contains("localErreur") && Text(report, "localRelu") == m, "localStorage inutilisable" + detail("localErreur")},
      {!report.contains("idbErreur") && Text(report, "idbRelu") == m, "IndexedDB inutilisable" + detail("idbErreur")},
      {unknown == "Commande inconnue : commande_autotest_inconnue", "le pont n'a pas refusé la commande inconnue"},
      {link == "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée.",
       "le pont n'a pas transmis le refus du lien"},
  };
  // The order of the array decides which reason is reported when several checks fail.
  for (const auto& c : checks) {
    if (!c.ok) {
      v.reason = c.reason;
      return v;
    }
  }
  v.ok = true;
  return v;
}

}  // namespace veldra
