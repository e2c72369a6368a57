/*
 * Holds the script run inside the page, the verdict on its report, and a state machine the window
 * backend drives. The backend reports events and acts on the returned Next: page load starts
 * polling, polls check the mount, a mounted page gets one probe run, and a single Finish ends the
 * run. The flags loaded_, checking_, mounted_ and done_ make repeated or late events return
 * kNothing, so the report and exit code are set once.
 */
#include "host/self_test.h"

#include <ostream>

#include "platform/read_file.h"

namespace veldra {

// The script reads the markers from localStorage and IndexedDB before writing the new one, so the
// report shows what an earlier run left. Each section catches its own error into a separate key,
// so one failure does not hide the others. `refus` records either acceptance or the rejection
// message of a bridge call.
std::string_view SelfTestProbeScript() {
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
try {
  r.fichier = await window.veldraHote.invoke('enregistrer_fichier_local', {
    dossierApp: 'VELDRA Ondivo', nomFichier: 'autotest-veldra.txt', contenuBase64: btoa(marqueur), ouvrirApres: false,
  });
} catch (e) { r.fichierErreur = e instanceof Error ? e.message : String(e); }
r.pontInconnue = await refus('commande_autotest_inconnue', {});
r.pontLien = await refus('ouvrir_url_externe', { url: 'http://wa.me/autotest' });
try {
  const cadre = document.createElement('iframe');
  cadre.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
  document.body.appendChild(cadre);
  cadre.contentDocument.open();
  cadre.contentDocument.write('<!doctype html><p>Auto-test impression</p>');
  cadre.contentDocument.close();
  await new Promise((ok) => setTimeout(ok, 180));
  cadre.contentWindow.print();
  r.impression = true;
  await new Promise((ok) => setTimeout(ok, 300));
  cadre.remove();
} catch (e) { r.impressionErreur = String(e); }
return JSON.stringify(r);
)JS";
}

// Needs #root to have at least one child element; a missing #root gives false rather than an
// exception.
std::string_view SelfTestMountedScript() {
  return "(() => { const r = document.getElementById('root'); return !!r && r.childElementCount > 0; })()";
}

namespace {

// Normalises values for comparison: absent or null gives "aucun", a string comes back as is, and
// anything else is dumped, so the number 3 gives "3".
std::string Text(const Json& report, const char* key) {
  const auto it = report.find(key);
  if (it == report.end() || it->is_null()) return "aucun";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// True only for a real boolean true; the string "true" or the number 1 count as false.
bool Flag(const Json& report, const char* key) {
  const auto it = report.find(key);
  return it != report.end() && it->is_boolean() && it->get<bool>();
}

// A missing or non-object entry gives "pas de réponse". An accepte key gives "acceptée" whatever
// its value. Otherwise the erreur text is returned, or "aucun" when there is none.
std::string Refusal(const Json& report, const char* key) {
  const auto it = report.find(key);
  if (it == report.end() || !it->is_object()) return "pas de réponse";
  if (it->contains("accepte")) return "acceptée";
  return Text(*it, "erreur");
}

}  // namespace

SelfTestVerdict EvaluateSelfTest(const Json& report, std::string_view marker, int print_requests) {
  SelfTestVerdict v;
  if (!report.is_object()) {
    v.reason = "rapport illisible";
    return v;
  }
  const std::string m(marker);
  // The file the bridge saved holds the marker: read back from the disk.
  const auto saved = report.contains("fichier") && report["fichier"].is_string()
                         ? platform::ReadRegularFile(report["fichier"].get<std::string>())
                         : std::nullopt;
  const std::string unknown = Refusal(report, "pontInconnue");
  const std::string link = Refusal(report, "pontLien");
  // The fact lines are built before any check, so they are printed even when the verdict fails.
  v.lines = {
      std::string("contexte sécurisé : ") + (Flag(report, "securise") ? "oui" : "non"),
      std::string("crypto.subtle : ") + (Flag(report, "subtle") ? "oui" : "non"),
      std::string("crypto.randomUUID : ") + (Flag(report, "uuid") ? "oui" : "non"),
      "SHA-256 de abc : " + Text(report, "sha256"),
      "pont, commande inconnue : " + unknown,
      "pont, lien refusé : " + link,
      "pont, fichier enregistré : " + Text(report, "fichier"),
      "marqueur précédent localStorage : " + Text(report, "localPrecedent"),
      "marqueur précédent IndexedDB : " + Text(report, "idbPrecedent"),
      "marqueur écrit : " + m,
      "impression depuis un cadre invisible : " + std::to_string(print_requests) + " demande(s) reçue(s) par la fenêtre",
  };
  // Appends the error the script caught, in parentheses, when the report holds one.
  const auto detail = [&](const char* key) {
    return report.contains(key) ? " (" + Text(report, key) + ")" : std::string();
  };
  // All checks are computed up front and judged in the listed order. The digest is the expected
  // SHA-256 of "abc". The two bridge texts must match the commands' messages exactly, so changing
  // either message means changing it here too.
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
      {!report.contains("fichierErreur") && saved == m,
       "le pont n'a pas enregistré le fichier de l'auto-test" + detail("fichierErreur")},
      {link == "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels VELDRA est autorisée.",
       "le pont n'a pas transmis le refus du lien"},
      {Flag(report, "impression") && !report.contains("impressionErreur") && print_requests >= 1,
       "la demande d'impression du cadre invisible n'a pas atteint la fenêtre" + detail("impressionErreur")},
  };
  for (const auto& c : checks) {
    if (!c.ok) {
      v.reason = c.reason;
      return v;
    }
  }
  v.ok = true;
  return v;
}

// The streams are held by reference and must outlive the sequence.
SelfTestSequence::SelfTestSequence(std::string marker, int timeout_seconds, std::ostream& out, std::ostream& err)
    : marker_(std::move(marker)), timeout_seconds_(timeout_seconds), out_(out), err_(err) {}

// Only the first load starts polling; later load events are ignored.
SelfTestSequence::Next SelfTestSequence::PageLoaded() {
  if (done_ || loaded_) return Next::kNothing;
  loaded_ = true;
  stage_ = "montage du front end";
  return Next::kStartPolling;
}

// checking_ keeps at most one mount check in flight, and polling stops asking once the page has
// mounted.
SelfTestSequence::Next SelfTestSequence::PollTick() {
  if (done_ || checking_ || mounted_) return Next::kNothing;
  checking_ = true;
  return Next::kCheckMounted;
}

// checking_ is cleared first, so a false result lets the next tick check again. since_start is
// only printed.
SelfTestSequence::Next SelfTestSequence::MountedChecked(bool mounted, std::chrono::milliseconds since_start) {
  checking_ = false;
  if (!mounted || mounted_ || done_) return Next::kNothing;
  mounted_ = true;
  stage_ = "sonde dans la page";
  out_ << "front end monté en " << since_start.count() << " ms\n";
  out_.flush();
  return Next::kRunProbe;
}

// Parsing with exceptions off turns invalid JSON into a discarded value, which EvaluateSelfTest
// rejects as "rapport illisible". Only print requests counted before this answer are judged.
SelfTestSequence::Next SelfTestSequence::ProbeAnswered(std::string_view report_json) {
  if (done_) return Next::kNothing;
  const SelfTestVerdict verdict = EvaluateSelfTest(Json::parse(report_json, nullptr, false), marker_, print_requests_);
  for (const auto& line : verdict.lines) out_ << line << "\n";
  return Finish(verdict.ok, verdict.reason);
}

// Like the other failure events, this goes through Finish, which ignores it once the run is done.
SelfTestSequence::Next SelfTestSequence::ProbeFailed(std::string_view why) {
  return Finish(false, "la sonde a échoué dans la page : " + std::string(why));
}

SelfTestSequence::Next SelfTestSequence::LoadFailed(std::string_view uri, std::string_view why) {
  return Finish(false, "chargement impossible de " + std::string(uri) + " : " + std::string(why));
}

SelfTestSequence::Next SelfTestSequence::WebProcessEnded(bool out_of_memory) {
  return Finish(false, std::string("processus web terminé : ") + (out_of_memory ? "mémoire dépassée" : "arrêt anormal"));
}

SelfTestSequence::Next SelfTestSequence::WindowClosed() { return Finish(false, "fenêtre fermée avant la fin"); }

// stage_ names the last step reached; for example, a page that mounted but whose probe never
// answered reports "sonde dans la page".
SelfTestSequence::Next SelfTestSequence::TimedOut() {
  return Finish(false, "délai de " + std::to_string(timeout_seconds_) + " s dépassé (étape : " + stage_ + ")");
}

// done_ makes only the first outcome count. exit_code_ starts at 1, so leaving before Finish
// reports failure. Both streams are flushed so the text is out before the event loop exits.
SelfTestSequence::Next SelfTestSequence::Finish(bool ok, const std::string& reason) {
  if (done_) return Next::kNothing;
  done_ = true;
  exit_code_ = ok ? 0 : 1;
  if (ok) {
    out_ << "auto-test réussi\n";
  } else {
    err_ << "auto-test échoué : " << reason << "\n";
  }
  out_.flush();
  err_.flush();
  return Next::kFinish;
}

}  // namespace veldra
