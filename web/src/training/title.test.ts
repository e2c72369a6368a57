import { describe, expect, it } from 'vitest';
import { MODULE3 } from '../core/catalogue';
import {
  certificateRequest,
  diplomaRequest,
  placeAndDate,
  previewStatement,
  pdfStatement,
  summaryRows,
  titleFileName,
  titleHeading,
  type DemandeTitre,
} from './title';

const LE_28 = new Date(2026, 10, 28, 10, 0, 4, 821);
const M3 = MODULE3.nom;

describe('requests', () => {
  it.each([
    [
      'stored result',
      { note: 18, date_reussite: '02/11/2026', date_delivrance: '03/11/2026', reference: 'CERT-OND-MODULE3-0042' },
      { note: 18, dateReussite: '02/11/2026', dateDelivrance: '03/11/2026', reference: 'CERT-OND-MODULE3-0042' },
    ],
    ['nothing stored: today, 16 and a bare reference', undefined, { note: 16, dateReussite: '28/11/2026', dateDelivrance: '28/11/2026', reference: 'CERT-OND-MODULE3' }],
    ['empty texts count as missing', { note: 14, date_reussite: '', reference: '' }, { note: 14, dateReussite: '28/11/2026', dateDelivrance: '28/11/2026', reference: 'CERT-OND-MODULE3' }],
  ])('certificate from %s', (_cas, stocke, attendu) => {
    expect(certificateRequest(MODULE3, stocke, LE_28)).toEqual({ genre: 'certificat', module: M3, ...attendu });
  });

  it('diploma: issued today, reference from the clock', () => {
    expect(diplomaRequest(LE_28)).toEqual({ genre: 'diplome', dateReussite: '28/11/2026', dateDelivrance: '28/11/2026', reference: 'DIPL-OND-4821' });
  });
});

const certificat: DemandeTitre = {
  genre: 'certificat',
  module: M3,
  note: 16,
  dateReussite: '02/11/2026',
  dateDelivrance: '03/11/2026',
  reference: 'CERT-OND-MODULE3-4821',
};
const diplome: DemandeTitre = { genre: 'diplome', dateReussite: '28/11/2026', dateDelivrance: '28/11/2026', reference: 'DIPL-OND-4821' };

describe('texts', () => {
  it('certificate', () => {
    expect(titleHeading(certificat)).toBe('CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
    expect(previewStatement(certificat, 'Awa Ndinga')).toBe(
      `VELDRA certifie que Awa Ndinga a réussi le module « ${M3} » de VELDRA Ondivo avec la note vérifiée de 16/20.`,
    );
    expect(pdfStatement(certificat, 'Awa Ndinga')).toBe(
      `VELDRA certifie que Awa Ndinga a réussi avec succès le module « ${M3} » de la formation officielle à l'utilisation de VELDRA Ondivo, avec la note vérifiée de 16/20 (seuil requis : 14/20).`,
    );
    expect(summaryRows(certificat)).toEqual([
      ['Application métier', 'VELDRA Ondivo (v1.0.1)'],
      ['Module validé', `${M3} — Note 16/20`],
      ['Date de réussite / Date de délivrance', '02/11/2026 / 03/11/2026'],
    ]);
    expect(placeAndDate(certificat)).toBe('Fait à Brazzaville, le 03/11/2026');
    expect(titleFileName(certificat)).toBe('Certificat-VELDRA-CERT-OND-MODULE3-4821.pdf');
  });

  it('diploma', () => {
    expect(titleHeading(diplome)).toBe('DIPLÔME OFFICIEL VELDRA DE FIN DE FORMATION');
    expect(previewStatement(diplome, 'Awa Ndinga')).toBe(
      "VELDRA certifie que Awa Ndinga a réussi l'intégralité des 5 modules de formation à l'utilisation de VELDRA Ondivo.",
    );
    expect(pdfStatement(diplome, 'Awa Ndinga')).toBe(
      "VELDRA certifie que Awa Ndinga a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier VELDRA Ondivo (v1.0.1).",
    );
    expect(summaryRows(diplome)[1]).toEqual(['Parcours validé', 'Intégralité des 5 modules métier']);
    expect(titleFileName(diplome)).toBe('Diplome-VELDRA-DIPL-OND-4821.pdf');
  });
});
