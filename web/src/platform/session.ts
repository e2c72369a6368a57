// The session store: texts that live as long as the application window
// (sessionStorage): the session marker and a collaborator's Wi-Fi token.

import { createTextStore, type TextStore } from './textStore';

/** The window's session store. Unreadable contents read as absent; failed writes are ignored. */
export const session: TextStore = createTextStore(() => globalThis.sessionStorage);

/** Key of the signed-in account's id. */
export const SESSION_UID_KEY = 'veldra-session-uid';
