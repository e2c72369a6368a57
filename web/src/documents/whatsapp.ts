// A record's summary sent through WhatsApp's click-to-chat address.

import { estMontant, type ModuleDef, type Valeurs } from '../core/catalogue';
import { invokeNative } from '../platform/host';
import type { Structure } from '../core/identity';
import { formatMontant } from '../core/money';

export const ADRESSE_WHATSAPP = 'https://wa.me/';
/**
 * Number a summary goes to when none is given. Empty: WhatsApp then lets the
 * user pick the contact, so a record never goes anywhere by default.
 */
export const NUMERO_CONTACT_DEFAUT = '';

export const MESSAGE_WHATSAPP_OUVERT = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";
export const MESSAGE_FICHE_PARTAGEE = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

/** The summary: a bold first line, then one line per filled field. */
export function resumeWhatsApp(module: ModuleDef, r: Valeurs, structure: Pick<Structure, 'nomOrganisme' | 'devise'>): string {
  const lignes = [`*${structure.nomOrganisme} — ${module.objetCentral}*`];
  for (const c of module.champs) {
    const v = r[c.cle];
    if (v === undefined || v === null || String(v).trim() === '') continue;
    lignes.push(`- ${c.libelle} : ${estMontant(c) ? formatMontant(v, structure.devise) : String(v)}`);
  }
  return lignes.join('\n');
}

const chiffres = (t: string) => t.replace(/\D/g, '');

/** The click-to-chat link: the number's digits (else the default's), the text UTF-8 percent-encoded. */
export function lienWhatsApp(message: string, numero: string = NUMERO_CONTACT_DEFAUT): string {
  const n = chiffres(String(numero ?? '')) || chiffres(NUMERO_CONTACT_DEFAUT);
  // encodeURIComponent leaves exactly letters, digits and - _ . ! ~ * ' ( )
  return `${ADRESSE_WHATSAPP}${n}?text=${encodeURIComponent(message)}`;
}

/** OpenWhatsApp: the host opens the link, else a new browser window. Never fails. */
export async function openWhatsApp(message: string, numero: string = NUMERO_CONTACT_DEFAUT): Promise<{ ok: true; lien: string; message: string }> {
  const lien = lienWhatsApp(message, numero);
  try {
    await invokeNative('ouvrir_url_externe', { url: lien });
  } catch {
    try {
      window.open(lien, '_blank', 'noopener,noreferrer');
    } catch {
      // the link is still returned
    }
  }
  return { ok: true, lien, message: MESSAGE_WHATSAPP_OUVERT };
}

/** ShareRecord: the record's summary sent to the default contact. */
export async function shareRecordSheet(module: ModuleDef, r: Valeurs, structure: Structure): Promise<{ ok: true; lien: string; message: string }> {
  const { lien } = await openWhatsApp(resumeWhatsApp(module, r, structure));
  return { ok: true, lien, message: MESSAGE_FICHE_PARTAGEE };
}
