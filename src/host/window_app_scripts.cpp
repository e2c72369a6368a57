/*
 * Produces the JavaScript that the app window's server sends as its two host scripts. The bridge
 * script turns a page message into a POST to the bridge path and maps HTTP failures to errors. The
 * self-test script posts the chargee, montee, then rapport or echec steps in the order the host's
 * SelfTestSequence accepts them.
 */
#include "host/window_app_scripts.h"

#include "host/bridge.h"
#include "host/self_test.h"
#include "host/window_app_server.h"

namespace veldra {

std::string AppBridgeScript() {
  // fetch is taken once, before the page's own scripts run.
  const std::string post = R"JS(((send) => (text) => send(')JS" + std::string(kAppBridgePath) + R"JS(', {
    method: 'POST', body: text, cache: 'no-store', credentials: 'same-origin',
  }).then(
    (answer) => {
      // kAppBridgeMaxBodyBytes: a larger file cannot cross
      if (answer.status === 413) throw new Error('Fichier trop volumineux pour la fenêtre de VELDRA Ondivo (plus de 128 Mo une fois encodé).');
      if (!answer.ok) throw new Error('Liaison refusée par VELDRA Ondivo (' + answer.status + ') : fermez la fenêtre et relancez l\'application.');
      return answer.text();
    },
    () => { throw new Error('Liaison perdue avec VELDRA Ondivo : fermez la fenêtre et relancez l\'application.'); },
  ))(window.fetch.bind(window)))JS";
  return BridgeScript(post);
}

std::string AppSelfTestScript() {
  // print is replaced on the window and, through a patched contentWindow getter, on each frame
  // window the page reads. A print from a frame is therefore also posted as impression.
  std::string script = R"JS((() => {
  const send = (step, body) => fetch(')JS" + std::string(kAppSelfTestPrefix) + R"JS(' + step, {
    method: 'POST', body: body === undefined ? '' : String(body), cache: 'no-store', credentials: 'same-origin',
  }).then((answer) => (answer.ok ? answer.text() : Promise.reject(new Error('étape ' + step + ' : HTTP ' + answer.status))));
  const printing = [];
  const countPrints = (target) => {
    try {
      target.print = () => { printing.push(send('impression')); };
    } catch (e) { /* a frame of another origin: not ours to count */ }
  };
  countPrints(window);
  const frameWindow = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentWindow');
  Object.defineProperty(HTMLIFrameElement.prototype, 'contentWindow', {
    configurable: true,
    get() {
      const inner = frameWindow.get.call(this);
      if (inner) countPrints(inner);
      return inner;
    },
  });
  const mounted = () => )JS";
  // The shared mount test becomes the body of mounted. It is polled every 20 ms with no limit of
  // its own; the host's deadline ends a page that never mounts.
  script += SelfTestMountedScript();
  // Pending print posts are settled before the report or the failure is sent, so every impression
  // reaches the sequence before the probe's result does.
  script += R"JS(;
  const untilMounted = () => new Promise((done) => {
    const check = () => (mounted() ? done() : setTimeout(check, 20));
    check();
  });
  const run = async () => {
    await send('chargee');
    await untilMounted();
    const order = JSON.parse(await send('montee'));
    const AsyncFunction = Object.getPrototypeOf(async () => {}).constructor;
    let report;
    try {
      report = await new AsyncFunction('marqueur', order.sonde)(order.marqueur);
    } catch (e) {
      await Promise.allSettled(printing);
      await send('echec', e instanceof Error ? e.message : String(e));
      return;
    }
    await Promise.allSettled(printing);
    await send('rapport', report);
  };
  if (document.readyState === 'complete') run();
  else window.addEventListener('load', () => { run(); }, { once: true });
})();
)JS";
  return script;
}

}  // namespace veldra
