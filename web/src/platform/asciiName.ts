// Folder names handed to the host must survive its own file-name sanitiser
// unchanged, so they are reduced to plain ASCII on this side first.

/** Accents dropped, only A–Z, a–z, 0–9, space, "_" and "-" kept, trimmed; "VELDRA" when nothing is left. */
export function reduireNomAscii(nom: string): string {
  const reduit = nom
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/[^A-Za-z0-9 _-]/g, '')
    .trim();
  return reduit === '' ? 'VELDRA' : reduit;
}
