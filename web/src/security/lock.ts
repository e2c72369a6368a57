// The session watch: inactivity (checked every 15 s) and time spent in the background.
// Only pointer presses and key presses count as activity; movement, wheel and focus do not.

export const LIMITE_MAITRE_MS = 900_000;
export const LIMITE_COLLABORATEUR_MS = 300_000;
export const PERIODE_VERIFICATION_MS = 15_000;

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
export const RAISON_MANUELLE = 'Session verrouillée manuellement.';
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';
export const RAISON_PAR_DEFAUT = 'Session verrouillée — Déverrouillage local par PIN';

export type CauseExpiration = 'inactivite' | 'arriere-plan';

export interface EnvironnementSurveillance {
  maintenant(): number;
  /** Starts a repeating timer; returns its stop function. */
  repeter(fn: () => void, periodeMs: number): () => void;
  /** Where pointer and key presses are heard (the window). */
  cibleActivite: EventTarget;
  /** Where visibility changes are heard, with its current state (the document). */
  cibleVisibilite: EventTarget & { readonly hidden: boolean };
}

export interface OptionsSurveillance {
  limiteMs: number;
  /** Last activity when the watch starts (the shell start, the unlock, the Wi-Fi login). */
  derniereActivite: number;
  /** Called once, when the limit is reached; the watch is stopped by then. */
  surExpiration(cause: CauseExpiration): void;
  /** Reports every activity, so the shell keeps the instant across watches. */
  surActivite?(instant: number): void;
}

const EVENEMENTS_ACTIVITE = ['pointerdown', 'keydown'] as const;

/** Starts the watch; returns the function that tears it down. */
export function startWatch(env: EnvironnementSurveillance, o: OptionsSurveillance): () => void {
  let derniere = o.derniereActivite;
  let cacheDepuis: number | null = env.cibleVisibilite.hidden ? env.maintenant() : null;
  let actif = true;

  const expirer = (cause: CauseExpiration) => {
    if (!actif) return;
    stop();
    o.surExpiration(cause);
  };
  const activite = () => {
    derniere = env.maintenant();
    o.surActivite?.(derniere);
  };
  const check = () => {
    if (env.maintenant() - derniere >= o.limiteMs) expirer('inactivite');
  };
  const visibilite = () => {
    if (env.cibleVisibilite.hidden) {
      cacheDepuis = env.maintenant();
      return;
    }
    if (cacheDepuis !== null && env.maintenant() - cacheDepuis >= o.limiteMs) expirer('arriere-plan');
    else cacheDepuis = null;
  };

  for (const t of EVENEMENTS_ACTIVITE) env.cibleActivite.addEventListener(t, activite, true);
  env.cibleVisibilite.addEventListener('visibilitychange', visibilite);
  const stopTimer = env.repeter(check, PERIODE_VERIFICATION_MS);

  function stop() {
    if (!actif) return;
    actif = false;
    stopTimer();
    for (const t of EVENEMENTS_ACTIVITE) env.cibleActivite.removeEventListener(t, activite, true);
    env.cibleVisibilite.removeEventListener('visibilitychange', visibilite);
  }
  return stop;
}

/** The browser's window, document and clock. */
export function environnementNavigateur(): EnvironnementSurveillance {
  return {
    maintenant: () => Date.now(),
    repeter: (fn, ms) => {
      const id = setInterval(fn, ms);
      return () => clearInterval(id);
    },
    cibleActivite: window,
    cibleVisibilite: document,
  };
}
