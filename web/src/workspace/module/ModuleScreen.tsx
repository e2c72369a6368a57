import { useEffect, useMemo, useState } from 'react';
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import type { Writer } from '../../core/recordSource';
import { DocumentViewer } from '../../documents/DocumentViewer';
import { CsvTools, ListDocumentButtons, RecordDocumentActions, RowDocumentActions } from '../../documents/ModuleDocumentTools';
import { useModuleDocuments } from '../../documents/useModuleDocuments';
import { useRecordSource } from '../../ui/recordSource';
import { useAccount, useLayout, useNavigation } from '../../ui/shellContext';
import { ActionSheet } from './ActionSheet';
import { AlignBar } from './AlignBar';
import { CompactTable } from './CompactTable';
import { DeleteDialog, LeaveDialog } from './Dialogs';
import { FullTable } from './FullTable';
import { RecordForm } from './RecordForm';
import { RecordView } from './RecordView';
import { compactColumns, recordLabel } from './compact';
import { headerCountText, nextSort } from './listRules';
import { ListControls } from './ListControls';
import { ModuleHeader } from './ModuleHeader';
import { ModuleMessage, useConflictOutcome } from './ModuleMessage';
import { idOf, type ListTableProps } from './tableParts';
import { useAlignment } from './useAlignment';
import { useDeletion } from './useDeletion';
import { useListView } from './useListView';
import { useModuleBack } from './useModuleBack';
import { useModuleRecords } from './useModuleRecords';
import { useRecordEditor } from './useRecordEditor';
import './module.css';
import '../../ui/controls/controls.css';

export interface ModuleScreenProps {
  module: ModuleDef;
}

/** The workspace of one module; everything resets when the module or the training flag changes. */
export function ModuleScreen(props: ModuleScreenProps) {
  const { modeFormation } = useAccount();
  return <Workspace key={`${props.module.id}:${modeFormation ? 'form' : 'op'}`} {...props} />;
}

function Workspace({ module }: ModuleScreenProps) {
  const shell = useAccount();
  const navigation = useNavigation();
  const { modeTelephone } = useLayout();
  const { permissions, modeFormation, devise } = shell;
  const canWrite = permissions.peutEcrire;
  const canDelete = permissions.peutSupprimer;
  const [message, setMessage] = useState('');
  const [toolsOpen, setToolsOpen] = useState(false);
  const [rowMenu, setRowMenu] = useState<string | null>(null);
  useConflictOutcome(setMessage);

  const source = useRecordSource();
  const writer = (): Writer => ({ utilisateur: shell.compte.identifiant, modeFormation });
  const columns = useMemo(() => {
    const byKey = new Map(module.champs.map((c) => [c.cle, c]));
    return module.colonnes.slice(0, 6).map((k) => byKey.get(k)).filter((c): c is NonNullable<typeof c> => !!c);
  }, [module]);
  const compactCols = useMemo(() => compactColumns(module), [module]);

  const { records, loading, reload } = useModuleRecords(module, { modeFormation, onMessage: setMessage });
  const list = useListView(module, records);
  const { displayed } = list;
  const editor = useRecordEditor(module, {
    canWrite,
    modeFormation,
    writer,
    onMessage: setMessage,
    saveScroll: list.saveScroll,
    restoreScroll: list.restoreScroll,
    onSaved: async () => {
      await reload();
      void shell.recompter();
    },
  });
  const deletion = useDeletion({
    canDelete,
    table: module.table,
    writer,
    onMessage: setMessage,
    onDeleted: async (ids) => {
      list.unselect(ids);
      editor.closeDeleted(ids);
      await reload();
      void shell.recompter();
    },
  });
  const alignment = useAlignment(module, displayed, columns);
  const docs = useModuleDocuments({
    module,
    structure: shell.structure,
    devise,
    align: alignment.settings,
    peutEcrire: canWrite,
    ecrivainImport: () => source.batchWriter(writer(), module.table),
    setMessage,
    apresImport: async () => {
      await reload();
      void shell.recompter();
    },
  });
  const { vue, shown } = editor;
  const compact = modeTelephone && !alignment.alignMode;

  // An open record view follows the record's fresh copy (a collaborator's snapshot, a reload).
  const { setShown, dirty } = editor;
  useEffect(() => {
    if (!shown) return;
    const fresh = records.find((r) => idOf(r) === idOf(shown));
    if (fresh && fresh !== shown) setShown(fresh);
  }, [records, shown, setShown]);

  // ---- reports to the shell ----
  const { signalerFormulaireModifie, signalerVue } = navigation;
  useEffect(() => {
    signalerFormulaireModifie(vue === 'formulaire' && dirty);
  }, [vue, dirty, signalerFormulaireModifie]);
  useEffect(() => {
    signalerVue(vue);
  }, [vue, signalerVue]);
  useEffect(
    () => () => {
      signalerFormulaireModifie(false);
    },
    [signalerFormulaireModifie],
  );

  useModuleBack(navigation.intercepterRetour, [
    { when: editor.leaveOpen, run: () => editor.setLeaveOpen(false) },
    { when: toolsOpen, run: () => setToolsOpen(false) },
    { when: deletion.pending !== null, run: deletion.cancel },
    { when: docs.viewerOuvert, run: docs.fermerViewer },
    { when: rowMenu !== null, run: () => setRowMenu(null) },
    { when: vue !== 'liste', run: editor.leaveForm },
  ]);

  const openRecord = (r: Valeurs) => {
    setRowMenu(null);
    editor.openRecord(r);
  };
  const openEdit = (r: Valeurs) => {
    if (canWrite) setRowMenu(null);
    editor.openEdit(r);
  };
  const askDelete = (ids: string[], caption: string) => {
    setRowMenu(null);
    deletion.ask(ids, caption);
  };
  const toggleAlign = () => {
    alignment.toggle();
    setToolsOpen(false);
  };
  const headerDouble = (cle: string) => {
    list.undoSortOfDouble(!alignment.alignMode);
    alignment.selectHeader(cle);
  };

  // ---- rendering ----
  const closeTools = () => setToolsOpen(false);
  const tools = (
    <>
      <CsvTools docs={docs} module={module} affiches={displayed} peutEcrire={canWrite} onUtilise={closeTools} />
      <button
        type="button"
        className={alignment.alignMode ? 'btn mod-btn-petit mod-btn-actif' : 'btn mod-btn-petit'}
        aria-pressed={alignment.alignMode}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        data-testid={`alignement-cellules-${module.id}`}
        onClick={toggleAlign}
      >
        {alignment.adjustments > 0 ? `Alignement (${alignment.adjustments})` : 'Alignement'}
      </button>
      <ListDocumentButtons docs={docs} module={module} affiches={displayed} onUtilise={closeTools} />
    </>
  );

  const menuRecord = rowMenu !== null ? displayed.find((r) => idOf(r) === rowMenu) ?? records.find((r) => idOf(r) === rowMenu) : undefined;
  const tableProps: ListTableProps = { module, rows: displayed, devise, selection: list.selection, triColonne: list.tri.colonne, triSens: list.tri.sens, onToggleAll: list.toggleAll, onToggle: list.toggle, onOpen: openRecord };

  return (
    <div className="mod-ecran" data-testid={`module-${module.id}`}>
      <ModuleHeader
        module={module}
        vue={vue}
        isNew={editor.isNew}
        modeTelephone={modeTelephone}
        countText={headerCountText(displayed, !canWrite)}
        tools={tools}
        toolsOpen={toolsOpen}
        onToggleTools={() => setToolsOpen(!toolsOpen)}
        onLeave={editor.leaveForm}
      />

      <ModuleMessage message={message} sousBarre={modeTelephone && vue !== 'liste'} onClose={() => setMessage('')} />

      {vue === 'liste' ? (
        <>
          <ListControls module={module} list={list} devise={devise} canWrite={canWrite} onAdd={editor.openNew} />

          {list.selection.size > 0 ? (
            <div className="mod-barre-selection">
              {canDelete ? (
                <button
                  type="button"
                  className="btn btn-destructif mod-btn-petit"
                  onClick={() => askDelete([...list.selection], `${list.selection.size} élément(s) sélectionné(s)`)}
                >
                  {`Supprimer (${list.selection.size})`}
                </button>
              ) : null}
              <button
                type="button"
                className="btn mod-btn-petit"
                disabled={docs.enCours.has('pdf:liste')}
                onClick={() => void docs.exporterSelection(displayed.filter((r) => list.selection.has(idOf(r))))}
              >
                Exporter PDF sélection
              </button>
            </div>
          ) : null}

          {alignment.alignMode && displayed.length > 0 ? (
            <AlignBar
              settings={alignment.settings}
              target={alignment.target}
              targetField={alignment.targetField}
              scope={alignment.scope}
              onScope={alignment.setScope}
              onStyle={alignment.applyStyle}
              onDensity={alignment.applyDensity}
              onReset={alignment.reset}
            />
          ) : null}

          {loading ? (
            <p className="mod-vide">Chargement des données locales...</p>
          ) : records.length === 0 ? (
            <div className="mod-vide">
              <p>{`Aucun élément enregistré dans ${module.nom}.`}</p>
              {canWrite ? (
                <button type="button" className="btn btn-primaire" onClick={editor.openNew}>
                  Créer le premier élément
                </button>
              ) : null}
            </div>
          ) : displayed.length === 0 ? (
            <div className="mod-vide">
              <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
              <button type="button" className="btn" onClick={list.clearFilters}>
                Effacer les filtres
              </button>
            </div>
          ) : compact ? (
            <CompactTable {...tableProps} columns={compactCols} onSort={(cle) => list.applySort(nextSort(list.tri, cle))} onMenu={(r) => setRowMenu(idOf(r))} />
          ) : (
            <FullTable
              {...tableProps}
              columns={columns}
              canWrite={canWrite}
              alignMode={alignment.alignMode}
              align={alignment.settings}
              target={alignment.target}
              onSort={list.sortOn}
              onHeaderDouble={headerDouble}
              onSelectCell={alignment.selectCell}
              onEdit={openEdit}
            />
          )}
        </>
      ) : null}

      {vue === 'formulaire' ? (
        <RecordForm
          module={module}
          values={editor.formValues}
          errors={editor.errors}
          devise={devise}
          isNew={editor.isNew}
          saving={editor.saving}
          showTraining={editor.isNew && !modeFormation}
          focusedNumeric={editor.focusedNumeric}
          onNumericFocus={editor.setFocusedNumeric}
          onChange={editor.changeValue}
          onTrain={() => navigation.entrainerFormulaire(module.id)}
          onCancel={editor.leaveForm}
          onSubmit={() => void editor.save()}
        />
      ) : null}

      {vue === 'fiche' && shown ? (
        <RecordView
          module={module}
          record={shown}
          devise={devise}
          canWrite={canWrite}
          canDelete={canDelete}
          onEdit={() => openEdit(shown)}
          onDelete={() => askDelete([idOf(shown)], `cette fiche (${module.objetCentral})`)}
          documents={<RecordDocumentActions docs={docs} module={module} enregistrement={shown} modeTelephone={modeTelephone} />}
        />
      ) : null}

      {menuRecord ? (
        <ActionSheet
          label={recordLabel(menuRecord)}
          canWrite={canWrite}
          canDelete={canDelete}
          onClose={() => setRowMenu(null)}
          onOpen={() => openRecord(menuRecord)}
          onEdit={() => openEdit(menuRecord)}
          onDelete={() => askDelete([idOf(menuRecord)], recordLabel(menuRecord))}
          documents={<RowDocumentActions docs={docs} module={module} enregistrement={menuRecord} onFermer={() => setRowMenu(null)} />}
        />
      ) : null}

      {docs.viewer ? <DocumentViewer {...docs.viewer} /> : null}
      {deletion.pending ? <DeleteDialog caption={deletion.pending.caption} busy={deletion.confirming} onCancel={deletion.cancel} onConfirm={() => void deletion.confirm()} /> : null}
      {editor.leaveOpen ? <LeaveDialog onContinue={() => editor.setLeaveOpen(false)} onAbandon={editor.toList} onSave={() => void editor.save()} /> : null}
    </div>
  );
}
