// The document side of a module's workspace: orientations, the open viewer,
// PDF, print, blank form, CSV and WhatsApp, each reporting one line in the
// module's information strip.

import { useCallback, useMemo, useRef, useState } from 'react';
import type { ModuleDef, Valeurs } from '../core/catalogue';
import { exporterCsv } from './csvExport';
import { importerCsv, MESSAGE_IMPORT_REFUSE, type EcrivainLot } from './csvImport';
import { construireDocument, nomExportPdf } from './documentBuilders';
import { messageErreurExport, messageErreurImpression, messageExportPdf, messageFicheVierge, messageImpression } from './documentMessages';
import type { ModeleDocument } from './documentModel';
import type { DocumentViewerProps } from './DocumentViewer';
import type { Structure } from '../core/identity';
import { enregistrerOrientation, lireOrientation } from './orientation';
import type { Orientation } from './pageProfiles';
import { exporterFicheVierge, exporterPdf } from './pdfExport';
import { genererPdf } from './pdfGenerator';
import { imprimerDocument } from './printFacility';
import type { AlignSettings } from './tableAlign';
import { partagerFiche } from './whatsapp';

/** What the viewer shows: a record sheet or a summary table of captured records. */
export interface DemandeDocumentVue {
  type: 'fiche' | 'liste';
  titre: string;
  enregistrements: Valeurs[];
}

export interface OptionsDocumentsModule {
  module: ModuleDef;
  structure: Structure;
  devise: string;
  align: AlignSettings;
  peutEcrire: boolean;
  /** Writer of imported rows (local batches, or a collaborator's mutations). */
  ecrivainImport: () => EcrivainLot;
  message: string;
  setMessage(m: string): void;
  /** After rows were imported: reload the list, recount. */
  apresImport(): Promise<void>;
}

/** An import running longer than this shows its progress. */
export const DELAI_PROGRESSION_MS = 1000;

export function useModuleDocuments(o: OptionsDocumentsModule) {
  const { module, structure, devise, align, setMessage } = o;
  const [orientationListe, setOrientationListe] = useState<Orientation>(() => lireOrientation('liste'));
  const [orientationFiche, setOrientationFiche] = useState<Orientation>(() => lireOrientation('fiche'));
  const listeChangee = useRef(false);
  const [demande, setDemande] = useState<DemandeDocumentVue | null>(null);
  const [enCours, setEnCours] = useState<ReadonlySet<string>>(new Set());
  const verrous = useRef(new Set<string>());

  const orientationDe = useCallback(
    (type: DemandeDocumentVue['type']) => (type === 'fiche' ? orientationFiche : orientationListe),
    [orientationFiche, orientationListe],
  );

  const modeleDe = useCallback(
    (d: DemandeDocumentVue, orientation: Orientation): ModeleDocument =>
      construireDocument({ module, enregistrements: d.enregistrements, titre: d.titre, orientation, typeDocument: d.type, structure, devise, reglages: align }),
    [module, structure, devise, align],
  );

  // A second tap on a running action does nothing (no duplicate file, no second dialog).
  const seul = async (cle: string, action: () => Promise<void>) => {
    if (verrous.current.has(cle)) return;
    verrous.current.add(cle);
    setEnCours(new Set(verrous.current));
    try {
      await action();
    } finally {
      verrous.current.delete(cle);
      setEnCours(new Set(verrous.current));
    }
  };

  const changerOrientationListe = (x: Orientation) => {
    enregistrerOrientation('liste', x);
    listeChangee.current = true;
    setOrientationListe(x);
  };
  const changerOrientationFiche = (x: Orientation) => {
    enregistrerOrientation('fiche', x);
    setOrientationFiche(x);
  };

  const exporter = (d: DemandeDocumentVue, ouvrirApres: boolean) =>
    seul(`pdf:${d.type}`, async () => {
      const orientation = orientationDe(d.type);
      try {
        const r = await exporterPdf(modeleDe(d, orientation), nomExportPdf(module.id, orientation), ouvrirApres);
        setMessage(messageExportPdf(r, orientation));
      } catch (e) {
        setMessage(messageErreurExport(e));
      }
    });

  const imprimer = (d: DemandeDocumentVue) =>
    seul(`impression:${d.type}`, async () => {
      const orientation = orientationDe(d.type);
      try {
        setMessage(messageImpression(imprimerDocument(modeleDe(d, orientation)), orientation));
      } catch (e) {
        setMessage(messageErreurImpression(e));
      }
    });

  const fiche = (r: Valeurs): DemandeDocumentVue => ({ type: 'fiche', titre: module.objetCentral, enregistrements: [r] });
  const liste = (recs: readonly Valeurs[], titre: string): DemandeDocumentVue => ({ type: 'liste', titre, enregistrements: [...recs] });

  const partager = (r: Valeurs) =>
    seul('whatsapp', async () => {
      setMessage((await partagerFiche(module, r, structure)).message);
    });

  const modele = useMemo(() => (demande ? modeleDe(demande, orientationDe(demande.type)) : null), [demande, modeleDe, orientationDe]);

  const viewer: DocumentViewerProps | null =
    demande && modele
      ? {
          modele,
          nomFichierPdf: `${module.id}-${orientationDe(demande.type)}.pdf`,
          statutOperation: o.message,
          onOrientation: demande.type === 'fiche' ? changerOrientationFiche : changerOrientationListe,
          onImprimer: () => imprimer(demande),
          onEnregistrer: () => exporter(demande, false),
          onExterne: () => exporter(demande, true),
          onPartager: demande.enregistrements.length === 1 ? () => partager(demande.enregistrements[0]) : undefined,
          genererPdf: () => genererPdf(modele),
          onFermer: () => setDemande(null),
        }
      : null;

  return {
    orientationListe,
    orientationFiche,
    changerOrientationListe,
    changerOrientationFiche,
    viewer,
    viewerOuvert: demande !== null,
    fermerViewer: () => setDemande(null),
    enCours,
    apercuListe: (recs: readonly Valeurs[]) => setDemande(liste(recs, `État — ${module.nom}`)),
    apercuFiche: (r: Valeurs) => setDemande(fiche(r)),
    exporterSelection: (recs: readonly Valeurs[]) => exporter(liste(recs, `${module.nom} — Sélection`), false),
    exporterFiche: (r: Valeurs) => exporter(fiche(r), false),
    imprimerFiche: (r: Valeurs) => imprimer(fiche(r)),
    partager,
    ficheVierge: () =>
      seul('vierge', async () => {
        const orientation = listeChangee.current ? orientationListe : lireOrientation('vierge');
        try {
          setMessage(messageFicheVierge(await exporterFicheVierge(module, structure, orientation), orientation));
        } catch (e) {
          setMessage(messageErreurExport(e));
        }
      }),
    exporterCsv: (recs: readonly Valeurs[]) =>
      seul('csv-export', async () => {
        setMessage((await exporterCsv(module, recs)).message);
      }),
    importerCsv: (fichier: File | null | undefined) =>
      seul('csv-import', async () => {
        if (!o.peutEcrire) {
          setMessage(MESSAGE_IMPORT_REFUSE);
          return;
        }
        if (!fichier) return;
        const debut = Date.now();
        const r = await importerCsv({
          module,
          fichier,
          peutEcrire: true,
          ecrire: o.ecrivainImport(),
          onProgression: (n, total) => {
            if (Date.now() - debut >= DELAI_PROGRESSION_MS) setMessage(`${n} / ${total} lignes importées`);
          },
        });
        if (r.nb > 0) await o.apresImport();
        setMessage(r.message);
      }),
  };
}

export type DocumentsModule = ReturnType<typeof useModuleDocuments>;
