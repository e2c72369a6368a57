import type { ModuleDef, Valeurs } from '../core/catalogue';
import { Icon as Icone } from '../ui/Icon';
import { OrientationSelector } from './OrientationSelector';
import type { DocumentsModule } from './useModuleDocuments';
import './documents.css';

const PETIT = 'btn mod-btn-petit';

interface OutilsListe {
  docs: DocumentsModule;
  module: ModuleDef;
  affiches: readonly Valeurs[];
  peutEcrire: boolean;
  /** A tool was used (the phone drawer closes). */
  onUtilise(): void;
}

/** "Importer CSV", "CSV" and the list's orientation, first of the list tools. */
export function CsvTools({ docs, module, affiches, peutEcrire, onUtilise }: OutilsListe) {
  return (
    <>
      {peutEcrire ? (
        <label className={`${PETIT} doc-fichier`}>
          <Icone cle="importer" taille={16} />
          Importer CSV
          <input
            type="file"
            accept=".csv,text/csv"
            data-testid={`csv-import-${module.id}`}
            disabled={docs.enCours.has('csv-import')}
            onChange={(e) => {
              const fichier = e.target.files?.[0];
              // cleared at once, so that the same file can be chosen again
              e.target.value = '';
              onUtilise();
              void docs.importCsvFile(fichier);
            }}
          />
        </label>
      ) : null}
      <button
        type="button"
        className={PETIT}
        data-testid={`csv-export-${module.id}`}
        disabled={affiches.length === 0 || docs.enCours.has('csv-export')}
        onClick={() => {
          onUtilise();
          void docs.exportCsvFile(affiches);
        }}
      >
        <Icone cle="exporter" taille={16} /> CSV
      </button>
      <OrientationSelector valeur={docs.orientationListe} type="liste" compact prefixe="orientation-liste" onChange={docs.changeListOrientation} />
    </>
  );
}

/** "Aperçu" and "Fiche vierge", after the alignment tool. */
export function ListDocumentButtons({ docs, module, affiches, onUtilise }: Omit<OutilsListe, 'peutEcrire'>) {
  return (
    <>
      <button
        type="button"
        className={PETIT}
        data-testid={`apercu-${module.id}`}
        disabled={affiches.length === 0}
        onClick={() => {
          onUtilise();
          docs.apercuListe(affiches);
        }}
      >
        Aperçu
      </button>
      <button
        type="button"
        className={PETIT}
        data-testid={`fiche-vierge-${module.id}`}
        disabled={docs.enCours.has('vierge')}
        onClick={() => {
          onUtilise();
          void docs.ficheVierge();
        }}
      >
        Fiche vierge
      </button>
    </>
  );
}

interface ActionsFiche {
  docs: DocumentsModule;
  module: ModuleDef;
  enregistrement: Valeurs;
  modeTelephone: boolean;
}

/** The record view's document actions. */
export function RecordDocumentActions({ docs, module, enregistrement, modeTelephone }: ActionsFiche) {
  return (
    <>
      <button type="button" className="btn" disabled={docs.enCours.has('whatsapp')} onClick={() => void docs.partager(enregistrement)}>
        <Icone cle="partage" taille={18} /> WhatsApp
      </button>
      <OrientationSelector valeur={docs.orientationFiche} type="fiche" compact prefixe="orientation-fiche" onChange={docs.changeSheetOrientation} />
      <button type="button" className="btn" onClick={() => docs.apercuFiche(enregistrement)}>
        <Icone cle="apercu" taille={18} /> Aperçu
      </button>
      <button type="button" className="btn" data-testid={`imprimer-${module.id}`} disabled={docs.enCours.has('impression:fiche')} onClick={() => void docs.imprimerFiche(enregistrement)}>
        <Icone cle="imprimer" taille={18} /> Imprimer
      </button>
      <button
        type="button"
        className="btn btn-primaire"
        data-testid={`pdf-${module.id}`}
        disabled={docs.enCours.has('pdf:fiche')}
        onClick={() => (modeTelephone ? docs.apercuFiche(enregistrement) : void docs.exporterFiche(enregistrement))}
      >
        <Icone cle="document" taille={18} /> {modeTelephone ? 'PDF interne' : 'Exporter PDF'}
      </button>
    </>
  );
}

/** Entries of a row's action sheet on phones. */
export function RowDocumentActions({ docs, module, enregistrement, onFermer }: Omit<ActionsFiche, 'modeTelephone'> & { onFermer(): void }) {
  return (
    <>
      <button
        type="button"
        className="btn btn-pleine-largeur"
        data-testid={`action-pdf-ligne-${module.id}`}
        onClick={() => {
          onFermer();
          docs.apercuFiche(enregistrement);
        }}
      >
        Consulter / PDF A4 interne
      </button>
      <button
        type="button"
        className="btn btn-pleine-largeur"
        onClick={() => {
          onFermer();
          void docs.imprimerFiche(enregistrement);
        }}
      >
        Imprimer A4
      </button>
    </>
  );
}
