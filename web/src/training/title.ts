// What a certificate or the diploma says: the request behind it and its texts,
// shared by the on-screen preview and the PDF.

import type { ModuleDef } from '../core/catalogue/types';
import { today } from '../core/dates';
import { NOM_APPLICATION, VERSION_PUBLIQUE } from '../platform/appIdentity';
import type { ResultatFormation } from './marking';

interface Dates {
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

export type DemandeTitre =
  | ({ genre: 'certificat'; module: string; note: number } & Dates)
  | ({ genre: 'diplome' } & Dates);

const texteNonVide = (v: unknown): v is string => typeof v === 'string' && v !== '';
const quatreChiffres = (ms: number) => String(Math.trunc(ms)).padStart(4, '0').slice(-4);

/** A module's certificate from its stored result; missing parts get today, 16 and a bare reference. */
export function certificateRequest(m: ModuleDef, r: Partial<ResultatFormation> | undefined, maintenant: Date = new Date()): DemandeTitre {
  const jour = today(maintenant);
  return {
    genre: 'certificat',
    module: m.nom,
    note: typeof r?.note === 'number' ? r.note : 16,
    dateReussite: texteNonVide(r?.date_reussite) ? r.date_reussite : jour,
    dateDelivrance: texteNonVide(r?.date_delivrance) ? r.date_delivrance : jour,
    reference: texteNonVide(r?.reference) ? r.reference : `CERT-OND-${m.id.toUpperCase()}`,
  };
}

/** The diploma: issued today, with a reference drawn at each opening and never stored. */
export function diplomaRequest(maintenant: Date = new Date()): DemandeTitre {
  const jour = today(maintenant);
  return { genre: 'diplome', dateReussite: jour, dateDelivrance: jour, reference: `DIPL-OND-${quatreChiffres(maintenant.getTime())}` };
}

export const VILLE_DELIVRANCE = 'Brazzaville';
const APPLICATION_VERSIONNEE = `${NOM_APPLICATION} (v${VERSION_PUBLIQUE})`;

export function dialogHeading(d: DemandeTitre): string {
  return d.genre === 'certificat' ? 'Certificat de réussite VELDRA' : 'Diplôme officiel VELDRA';
}

export function titleHeading(d: DemandeTitre): string {
  return d.genre === 'certificat' ? 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE' : 'DIPLÔME OFFICIEL VELDRA DE FIN DE FORMATION';
}

/** The short sentence of the on-screen preview. */
export function previewStatement(d: DemandeTitre, apprenant: string): string {
  return d.genre === 'certificat'
    ? `VELDRA certifie que ${apprenant} a réussi le module « ${d.module} » de ${NOM_APPLICATION} avec la note vérifiée de ${d.note}/20.`
    : `VELDRA certifie que ${apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${NOM_APPLICATION}.`;
}

/** The full statement printed on the PDF. */
export function pdfStatement(d: DemandeTitre, apprenant: string): string {
  return d.genre === 'certificat'
    ? `VELDRA certifie que ${apprenant} a réussi avec succès le module « ${d.module} » de la formation officielle à l'utilisation de ${NOM_APPLICATION}, avec la note vérifiée de ${d.note}/20 (seuil requis : 14/20).`
    : `VELDRA certifie que ${apprenant} a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier ${APPLICATION_VERSIONNEE}.`;
}

/** Left and right cells of the PDF's summary table. */
export function summaryRows(d: DemandeTitre): [string, string][] {
  return [
    ['Application métier', APPLICATION_VERSIONNEE],
    d.genre === 'certificat'
      ? ['Module validé', `${d.module} — Note ${d.note}/20`]
      : ['Parcours validé', 'Intégralité des 5 modules métier'],
    ['Date de réussite / Date de délivrance', `${d.dateReussite} / ${d.dateDelivrance}`],
  ];
}

export function placeAndDate(d: DemandeTitre): string {
  return `Fait à ${VILLE_DELIVRANCE}, le ${d.dateDelivrance}`;
}

export function titleFileName(d: DemandeTitre): string {
  return `${d.genre === 'certificat' ? 'Certificat' : 'Diplome'}-VELDRA-${d.reference}.pdf`;
}
