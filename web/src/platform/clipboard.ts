// Copying a text to the clipboard. The asynchronous clipboard needs a secure
// context and may be refused by a web view; the selection-and-copy command is
// the fallback that works there.

/** Copies the text; false when neither way was allowed. Never throws. */
export async function copierTexte(texte: string): Promise<boolean> {
  try {
    if (typeof navigator !== 'undefined' && navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      await navigator.clipboard.writeText(texte);
      return true;
    }
  } catch {
    // refused: try the fallback
  }
  try {
    const zone = document.createElement('textarea');
    zone.value = texte;
    zone.setAttribute('readonly', '');
    zone.style.position = 'fixed';
    zone.style.top = '0';
    zone.style.opacity = '0';
    document.body.appendChild(zone);
    zone.select();
    const ok = document.execCommand('copy');
    zone.remove();
    return ok;
  } catch {
    return false;
  }
}
