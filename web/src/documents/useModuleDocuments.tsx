// The document side of a module's workspace: orientations, the open viewer,
// PDF, print, blank form, CSV and WhatsApp, each reporting one line in the
// module's information strip.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { ModuleDef, Valeurs } from '../core/catalogue';
import { exportCsvFile } from './csvExport';
import { importCsvFile, MESSAGE_IMPORT_REFUSE, type EcrivainLot } from './csvImport';
import { takeInterruptedImport, trackImport } from './csvImportMarker';
import { buildDocument, nomExportPdf } from './documentBuilders';
import { messageErreurExport, messageErreurImpression, messageExportPdf, messageFicheVierge, messageImpression } from './documentMessages';
import type { ModeleDocument } from './documentModel';
import type { DocumentViewerProps } from './DocumentViewer';
import type { Structure } from '../core/identity';
import { saveOrientation, readOrientation } from './orientation';
import type { Orientation } from './pageProfiles';
import { exportBlankSheet, exportPdf } from './pdfExport';
import { generatePdf } from './pdfGenerator';
import { printDocument } from './printFacility';
import type { AlignSettings } from './tableAlign';
import { shareRecordSheet } from './whatsapp';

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
  setMessage(m: string): void;
  /** After rows were imported: reload the list, recount. */
  apresImport(): Promise<void>;
}

/** An import running longer than this shows its progress. */
export const DELAI_PROGRESSION_MS = 1000;

/** A document action stays inert this long after it ended: longer than a double tap. */
export const DELAI_REPRISE_MS = 700;

/** Shown while a PDF is generated (the first one also loads the generator: seconds on a slow phone). */
export const MESSAGE_PREPARATION = 'Préparation du document…';

export function useModuleDocuments(o: OptionsDocumentsModule) {
  const { module, structure, devise, align, setMessage } = o;
  const [orientationListe, setOrientationListe] = useState<Orientation>(() => readOrientation('liste'));
  const [orientationFiche, setOrientationFiche] = useState<Orientation>(() => readOrientation('fiche'));
  const listeChangee = useRef(false);

  // An import of this module cut short by a reload or a closed window: say what it saved, once.
  useEffect(() => {
    const m = takeInterruptedImport(module.id);
    if (m) setMessage(m);
  }, [module.id, setMessage]);
  const [demande, setDemande] = useState<DemandeDocumentVue | null>(null);
  const [enCours, setEnCours] = useState<ReadonlySet<string>>(new Set());
  const verrous = useRef(new Set<string>());

  const orientationDe = useCallback(
    (type: DemandeDocumentVue['type']) => (type === 'fiche' ? orientationFiche : orientationListe),
    [orientationFiche, orientationListe],
  );

  const modeleDe = useCallback(
    (d: DemandeDocumentVue, orientation: Orientation): ModeleDocument =>
      buildDocument({ module, enregistrements: d.enregistrements, titre: d.titre, orientation, typeDocument: d.type, structure, devise, reglages: align }),
    [module, structure, devise, align],
  );

  // A second tap on a running action does nothing (no duplicate file, no second dialog);
  // nor does one that comes just after a quick run ended (the second tap of a double tap).
  // A file chosen for import is never a double tap: its lock ends with the run.
  const seul = async (cle: string, action: () => Promise<void>, reprise = DELAI_REPRISE_MS) => {
    if (verrous.current.has(cle)) return;
    verrous.current.add(cle);
    setEnCours(new Set(verrous.current));
    try {
      await action();
    } finally {
      const liberer = () => {
        verrous.current.delete(cle);
        setEnCours(new Set(verrous.current));
      };
      if (reprise > 0) window.setTimeout(liberer, reprise);
      else liberer();
    }
  };

  // The viewer's status line shows what happened since it opened, not an older document's outcome.
  const [statutVue, setStatutVue] = useState('');
  const announce = (m: string) => {
    setMessage(m);
    setStatutVue(m);
  };
  const openView = (d: DemandeDocumentVue) => {
    setStatutVue('');
    setDemande(d);
  };

  const changeListOrientation = (x: Orientation) => {
    saveOrientation('liste', x);
    listeChangee.current = true;
    setOrientationListe(x);
  };
  const changeSheetOrientation = (x: Orientation) => {
    saveOrientation('fiche', x);
    setOrientationFiche(x);
  };

  const exportFile = (d: DemandeDocumentVue, openAfter: boolean) =>
    seul(`pdf:${d.type}`, async () => {
      const orientation = orientationDe(d.type);
      announce(MESSAGE_PREPARATION);
      try {
        const r = await exportPdf(modeleDe(d, orientation), nomExportPdf(module.id, orientation), openAfter);
        announce(messageExportPdf(r, orientation));
      } catch (e) {
        announce(messageErreurExport(e));
      }
    });

  const print = (d: DemandeDocumentVue) =>
    seul(`impression:${d.type}`, async () => {
      const orientation = orientationDe(d.type);
      try {
        announce(messageImpression(printDocument(modeleDe(d, orientation)), orientation));
      } catch (e) {
        announce(messageErreurImpression(e));
      }
    });

  const fiche = (r: Valeurs): DemandeDocumentVue => ({ type: 'fiche', titre: module.objetCentral, enregistrements: [r] });
  const liste = (recs: readonly Valeurs[], titre: string): DemandeDocumentVue => ({ type: 'liste', titre, enregistrements: [...recs] });

  const share = (r: Valeurs) =>
    seul('whatsapp', async () => {
      announce((await shareRecordSheet(module, r, structure)).message);
    });

  const modele = useMemo(() => (demande ? modeleDe(demande, orientationDe(demande.type)) : null), [demande, modeleDe, orientationDe]);

  const viewer: DocumentViewerProps | null =
    demande && modele
      ? {
          modele,
          nomFichierPdf: `${module.id}-${orientationDe(demande.type)}.pdf`,
          statutOperation: statutVue,
          onOrientation: demande.type === 'fiche' ? changeSheetOrientation : changeListOrientation,
          onImprimer: () => print(demande),
          onEnregistrer: () => exportFile(demande, false),
          onExterne: () => exportFile(demande, true),
          onPartager: demande.enregistrements.length === 1 ? () => share(demande.enregistrements[0]) : undefined,
          generatePdf: () => generatePdf(modele),
          onFermer: () => setDemande(null),
        }
      : null;

  return {
    orientationListe,
    orientationFiche,
    changeListOrientation,
    changeSheetOrientation,
    viewer,
    viewerOuvert: demande !== null,
    fermerViewer: () => setDemande(null),
    enCours,
    apercuListe: (recs: readonly Valeurs[]) => openView(liste(recs, `État — ${module.nom}`)),
    apercuFiche: (r: Valeurs) => openView(fiche(r)),
    exporterSelection: (recs: readonly Valeurs[]) => exportFile(liste(recs, `${module.nom} — Sélection`), false),
    exporterFiche: (r: Valeurs) => exportFile(fiche(r), false),
    imprimerFiche: (r: Valeurs) => print(fiche(r)),
    partager: share,
    ficheVierge: () =>
      seul('vierge', async () => {
        const orientation = listeChangee.current ? orientationListe : readOrientation('vierge');
        setMessage(MESSAGE_PREPARATION);
        try {
          setMessage(messageFicheVierge(await exportBlankSheet(module, structure, orientation), orientation));
        } catch (e) {
          setMessage(messageErreurExport(e));
        }
      }),
    exportCsvFile: (recs: readonly Valeurs[]) =>
      seul('csv-export', async () => {
        setMessage((await exportCsvFile(module, recs)).message);
      }),
    importCsvFile: (fichier: File | null | undefined) =>
      seul('csv-import', async () => {
        if (!o.peutEcrire) {
          setMessage(MESSAGE_IMPORT_REFUSE);
          return;
        }
        if (!fichier) return;
        const debut = Date.now();
        const suivi = trackImport(module.id, fichier.name);
        let r: Awaited<ReturnType<typeof importCsvFile>>;
        try {
          r = await importCsvFile({
            module,
            fichier,
            peutEcrire: true,
            ecrire: o.ecrivainImport(),
            onDebut: suivi.begin,
            onProgression: (n, total) => {
              suivi.progress(n);
              if (Date.now() - debut >= DELAI_PROGRESSION_MS) setMessage(`${n} / ${total} lignes importées`);
            },
          });
        } finally {
          suivi.end();
        }
        if (r.nb > 0) await o.apresImport();
        setMessage(r.message);
      }, 0),
  };
}

export type DocumentsModule = ReturnType<typeof useModuleDocuments>;
