import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { prefs } from '../../platform/prefs';
import { applyToDocument, readDisplay, readTheme, storeDisplay, storeTheme, type DisplayValues, type Theme } from '../display/preferences';
import type { DisplaySettings } from '../screens/SettingsScreen';

export interface DisplayPreferences {
  theme: Theme;
  toggleTheme(): void;
  /** The settings screen's form values and their change. */
  affichage: DisplaySettings;
}

/** Theme and form display values of the account (of no account before sign-in), applied to the page. */
export function useDisplayPreferences(compteId: string | null, modeTelephone: boolean): DisplayPreferences {
  const [theme, setTheme] = useState<Theme>(() => readTheme(prefs, null));
  const [valeurs, setValeurs] = useState<DisplayValues>(() => readDisplay(prefs, modeTelephone, null));

  // An account's theme and display values are read first, then applied and written back.
  useEffect(() => {
    const t = readTheme(prefs, compteId);
    const a = readDisplay(prefs, modeTelephone, compteId);
    storeTheme(prefs, t, compteId);
    setTheme(t);
    setValeurs(storeDisplay(prefs, a, modeTelephone, compteId));
  }, [compteId, modeTelephone]);

  useLayoutEffect(() => applyToDocument(theme, valeurs), [theme, valeurs]);

  const toggleTheme = useCallback(() => {
    const t: Theme = theme === 'sombre' ? 'clair' : 'sombre';
    storeTheme(prefs, t, compteId);
    setTheme(t);
  }, [theme, compteId]);

  const change = useCallback((v: DisplayValues) => setValeurs(storeDisplay(prefs, v, modeTelephone, compteId)), [modeTelephone, compteId]);
  const affichage = useMemo(() => ({ valeurs, changer: change }), [valeurs, change]);
  return { theme, toggleTheme, affichage };
}
