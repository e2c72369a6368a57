import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { evaluerIndicateurs, rafraichirCalcules, valeursParDefaut, verifierValeurs } from '../../core/catalogue';
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { lireTable } from '../../core/records';
import {
  HEADER_ROW_ID,
  cellKey,
  countAdjustments,
  readAlignSettings,
  resetAlignSettings,
  setCellStyle,
  setColumnStyle,
  setDensity,
  storeAlignSettings,
  type CellStyle,
  type Density,
} from '../../documents/tableAlign';
import { formatMontant } from '../../documents/money';
import { ecrivainParFiche } from '../../documents/csvImport';
import { ecrivainLocal } from '../../documents/csvImportWriter';
import { DocumentViewer } from '../../documents/DocumentViewer';
import { CsvTools, ListDocumentButtons, RecordDocumentActions, RowDocumentActions } from '../../documents/ModuleDocumentTools';
import { useModuleDocuments } from '../../documents/useModuleDocuments';
import { BarreEcran } from '../BarreEcran';
import { useShell, type VueModule } from '../shellContext';
import { ActionSheet } from './ActionSheet';
import { AlignBar, type AlignScope } from './AlignBar';
import { CompactTable } from './CompactTable';
import { DeleteDialog, LeaveDialog } from './Dialogs';
import { FullTable, type AlignTarget } from './FullTable';
import { RecordForm } from './RecordForm';
import { RecordView } from './RecordView';
import { compactColumns, recordLabel } from './compact';
import { clearDraft, overlayDraft, readDraft, writeDraft } from './drafts';
import { FILTRE_TOUS, byNewestChange, filterBySearch, filterByStatus, headerCountText, nextSort, sortRecords } from './listRules';
import { idOf, type ListTableProps } from './tableParts';
import { recallView, rememberView } from './viewMemory';
import { deleteRecords, writeRecord, type MutationSender } from './writeRecords';
import './module.css';
import '../controls/controls.css';

export interface ModuleScreenProps {
  module: ModuleDef;
  /** Collaborator mode: the snapshot's tables by table name. */
  tablesExternes?: Readonly<Record<string, readonly Valeurs[]>>;
  /** Collaborator mode: sends a mutation to the master device. */
  envoyerMutation?: MutationSender;
}

/** The workspace of one module; everything resets when the module or the training flag changes. */
export function ModuleScreen(props: ModuleScreenProps) {
  const { modeFormation } = useShell();
  return <Workspace key={`${props.module.id}:${modeFormation ? 'form' : 'op'}`} {...props} />;
}

interface PendingDelete {
  ids: string[];
  caption: string;
}

function Workspace({ module, tablesExternes, envoyerMutation }: ModuleScreenProps) {
  const shell = useShell();
  const { permissions, modeFormation, devise, modeTelephone } = shell;
  const canWrite = permissions.peutEcrire;
  const canDelete = permissions.peutSupprimer;
  const collaborator = !!tablesExternes && !modeFormation;

  const initialView = useMemo(() => recallView(module), [module]);
  const [records, setRecords] = useState<Valeurs[]>([]);
  const [loading, setLoading] = useState(true);
  const [recherche, setRecherche] = useState(initialView.recherche);
  const [filtreStatut, setFiltreStatut] = useState(initialView.filtreStatut);
  const [tri, setTri] = useState({ colonne: initialView.triColonne, sens: initialView.triSens });
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const [vue, setVue] = useState<VueModule>('liste');
  const [editId, setEditId] = useState<string | null>(null);
  const [baseVersion, setBaseVersion] = useState<number | null>(null);
  const [editCreeLe, setEditCreeLe] = useState<string | null>(null);
  const [shown, setShown] = useState<Valeurs | null>(null);
  const [values, setValues] = useState<Valeurs>({});
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [dirty, setDirty] = useState(false);
  const [message, setMessage] = useState('');
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const [leaveOpen, setLeaveOpen] = useState(false);
  const [toolsOpen, setToolsOpen] = useState(false);
  const [rowMenu, setRowMenu] = useState<string | null>(null);
  const [focusedNumeric, setFocusedNumeric] = useState<string | null>(null);
  const [alignMode, setAlignMode] = useState(false);
  const [align, setAlign] = useState(() => readAlignSettings(module.id));
  const [target, setTarget] = useState<AlignTarget | null>(null);
  const [scope, setScope] = useState<AlignScope>('cellule');
  const scrollY = useRef(initialView.scrollY);
  const sortBeforeDouble = useRef<{ colonne: string | null; sens: typeof tri.sens } | null>(null);

  // ---- records ----
  // A reload awaited after a write must see the copy as it is then, not as this render saw it.
  const externes = useRef(tablesExternes);
  externes.current = tablesExternes;
  const load = useCallback(async () => {
    if (collaborator) {
      const table = externes.current?.[module.table] ?? [];
      setRecords(byNewestChange(table.filter((r) => r.est_formation !== true)));
      setLoading(false);
      return;
    }
    const r = await lireTable(module.table);
    if (!r.ok) setMessage(r.message);
    setRecords(byNewestChange(r.enregistrements.filter((e) => (e.est_formation === true) === modeFormation)));
    setLoading(false);
  }, [collaborator, tablesExternes, module.table, modeFormation]);

  useEffect(() => {
    void load();
  }, [load]);

  // A collaborator's open record view follows the fresh snapshot.
  useEffect(() => {
    if (!collaborator || !shown) return;
    const fresh = records.find((r) => idOf(r) === idOf(shown));
    if (fresh && fresh !== shown) setShown(fresh);
  }, [collaborator, records, shown]);

  const docs = useModuleDocuments({
    module,
    structure: shell.structure,
    devise,
    align,
    peutEcrire: canWrite,
    ecrivainImport: () =>
      collaborator
        ? ecrivainParFiche((v) => writeRecord({ utilisateur: shell.compte.identifiant, modeFormation, envoyerMutation }, module.table, v, null))
        : ecrivainLocal(module.table, shell.compte.identifiant, modeFormation),
    message,
    setMessage,
    apresImport: async () => {
      await load();
      void shell.recompter();
    },
  });

  // ---- displayed list ----
  const sorted = useMemo(() => sortRecords(records, module, tri.colonne, tri.sens), [records, module, tri]);
  const displayed = useMemo(() => filterBySearch(filterByStatus(sorted, module, filtreStatut), recherche), [sorted, module, filtreStatut, recherche]);
  const indicators = useMemo(() => evaluerIndicateurs(module, displayed), [module, displayed]);
  const statusField = module.champs.find((c) => c.type === 'statut');
  const columns = useMemo(() => {
    const byKey = new Map(module.champs.map((c) => [c.cle, c]));
    return module.colonnes.slice(0, 6).map((k) => byKey.get(k)).filter((c): c is NonNullable<typeof c> => !!c);
  }, [module]);
  const compactCols = useMemo(() => compactColumns(module), [module]);
  const compact = modeTelephone && !alignMode;

  const remember = (patch: Parameters<typeof rememberView>[1]) => rememberView(module.id, patch, recallView(module));

  // ---- reports to the shell ----
  useEffect(() => {
    shell.signalerFormulaireModifie(vue === 'formulaire' && dirty);
  }, [vue, dirty]);
  useEffect(() => {
    shell.signalerVue(vue);
  }, [vue]);
  useEffect(
    () => () => {
      shell.signalerFormulaireModifie(false);
    },
    [],
  );

  // ---- list interactions ----
  const changeSearch = (v: string) => {
    setRecherche(v);
    remember({ recherche: v });
  };
  const changeFilter = (v: string) => {
    setFiltreStatut(v);
    remember({ filtreStatut: v });
  };
  const applySort = (next: { colonne: string | null; sens: typeof tri.sens }) => {
    setTri(next);
    remember({ triColonne: next.colonne, triSens: next.sens });
  };
  const sortOn = (cle: string, click = 1) => {
    if (click >= 2) return;
    sortBeforeDouble.current = tri;
    applySort(nextSort(tri, cle));
  };
  const clearFilters = () => {
    changeSearch('');
    changeFilter(FILTRE_TOUS);
  };

  const toggle = (id: string) =>
    setSelection((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });
  const toggleAll = () => {
    const ids = displayed.map(idOf);
    const all = ids.length > 0 && ids.every((id) => selection.has(id));
    setSelection(all ? new Set() : new Set(ids));
  };

  const restoreScroll = () => {
    const y = scrollY.current;
    requestAnimationFrame(() => window.scrollTo(0, y));
  };
  const saveScroll = () => {
    scrollY.current = window.scrollY;
    remember({ scrollY: window.scrollY });
  };

  // ---- views ----
  const openRecord = (r: Valeurs) => {
    saveScroll();
    setRowMenu(null);
    setShown(r);
    setVue('fiche');
  };

  const openNew = () => {
    if (!canWrite) {
      setMessage("Rôle Lecteur : la création d'enregistrements n'est pas autorisée.");
      return;
    }
    if (vue === 'liste') saveScroll();
    setValues(overlayDraft(module, valeursParDefaut(module), readDraft(module.id, modeFormation)));
    setEditId(null);
    setBaseVersion(null);
    setEditCreeLe(null);
    setErrors({});
    setDirty(false);
    setLeaveOpen(false);
    setVue('formulaire');
  };

  const openEdit = (r: Valeurs) => {
    if (!canWrite) {
      setMessage("Rôle Lecteur : la modification n'est pas autorisée.");
      return;
    }
    if (vue === 'liste') saveScroll();
    setRowMenu(null);
    const v: Valeurs = {};
    for (const f of module.champs) v[f.cle] = r[f.cle] ?? '';
    v.id = r.id;
    setValues(v);
    setEditId(idOf(r));
    setBaseVersion(typeof r.version_enregistrement === 'number' ? r.version_enregistrement : 1);
    setEditCreeLe(typeof r.cree_le === 'string' ? r.cree_le : null);
    setErrors({});
    setDirty(false);
    setLeaveOpen(false);
    setVue('formulaire');
  };

  const toList = () => {
    setDirty(false);
    setLeaveOpen(false);
    setEditId(null);
    setBaseVersion(null);
    setEditCreeLe(null);
    setFocusedNumeric(null);
    setVue('liste');
    restoreScroll();
  };

  const leaveForm = () => {
    if (vue === 'formulaire' && dirty) setLeaveOpen(true);
    else toList();
  };

  const changeValue = (cle: string, v: unknown) => {
    setValues((old) => {
      const next = { ...old, [cle]: v };
      if (editId === null) writeDraft(module.id, modeFormation, next);
      return next;
    });
    setDirty(true);
  };

  const formValues = useMemo(() => rafraichirCalcules(module, values), [module, values]);

  const save = async () => {
    if (!canWrite) {
      setMessage('Rôle Lecteur : enregistrement refusé (lecture seule).');
      return;
    }
    const check = verifierValeurs(module, formValues);
    if (!check.ok) {
      setErrors(Object.fromEntries(check.erreurs.map((e) => [e.cle, e.message])));
      setLeaveOpen(false);
      return;
    }
    setErrors({});
    const payload: Valeurs = {};
    for (const f of module.champs) payload[f.cle] = formValues[f.cle];
    payload.est_exemple = false;
    if (editId !== null) {
      payload.id = editId;
      if (editCreeLe) payload.cree_le = editCreeLe;
    }
    const ctx = { utilisateur: shell.compte.identifiant, modeFormation, envoyerMutation: collaborator ? envoyerMutation : null };
    const r = await writeRecord(ctx, module.table, payload, baseVersion);
    if (!r.ok) {
      setMessage(r.message || 'Enregistrement non appliqué.');
      setLeaveOpen(false);
      if (r.conflit) {
        setDirty(false);
        setEditId(null);
        setBaseVersion(null);
        setVue('liste');
      }
      return;
    }
    const wasNew = editId === null;
    if (wasNew) clearDraft(module.id, modeFormation);
    setMessage(r.message || (wasNew ? 'Enregistrement créé avec succès.' : 'Modifications enregistrées.'));
    setShown(r.record ?? null);
    toList();
    await load();
    void shell.recompter();
  };

  // ---- deletion ----
  const askDelete = (ids: string[], caption: string) => {
    setRowMenu(null);
    if (!canDelete) {
      setMessage("Votre rôle ne permet pas la suppression d'enregistrements.");
      return;
    }
    setPendingDelete({ ids, caption });
  };

  const confirmDelete = async () => {
    if (!pendingDelete) return;
    const { ids } = pendingDelete;
    const ctx = { utilisateur: shell.compte.identifiant, modeFormation, envoyerMutation: collaborator ? envoyerMutation : null };
    const r = await deleteRecords(ctx, module.table, ids);
    setPendingDelete(null);
    if (!r.ok) {
      setMessage(r.message);
      return;
    }
    setSelection((s) => new Set([...s].filter((id) => !ids.includes(id))));
    if (vue === 'fiche' && shown && ids.includes(idOf(shown))) {
      setShown(null);
      toList();
    }
    await load();
    void shell.recompter();
    setMessage(`${ids.length} élément(s) supprimé(s) définitivement.`);
  };

  // ---- alignment ----
  const storeAlign = (next: typeof align) => setAlign(storeAlignSettings(module.id, next));
  const toggleAlign = () => {
    if (!alignMode && !target && displayed.length > 0 && columns.length > 0) {
      setTarget({ recordId: idOf(displayed[0]), fieldKey: columns[0].cle, row: 1 });
      setScope('cellule');
    }
    setAlignMode(!alignMode);
    setToolsOpen(false);
  };
  const selectCell = (t: AlignTarget, turnOn: boolean) => {
    setTarget(t);
    setScope(t.recordId === HEADER_ROW_ID ? 'colonne' : 'cellule');
    if (turnOn) setAlignMode(true);
  };
  const headerDouble = (cle: string) => {
    if (sortBeforeDouble.current && !alignMode) applySort(sortBeforeDouble.current);
    sortBeforeDouble.current = null;
    selectCell({ recordId: HEADER_ROW_ID, fieldKey: cle, row: 0 }, true);
  };
  const applyStyle = (partial: CellStyle) => {
    if (!target) return;
    storeAlign(scope === 'colonne' ? setColumnStyle(align, target.fieldKey, partial) : setCellStyle(align, cellKey(target.recordId, target.fieldKey), partial));
  };
  const applyDensity = (d: Density) => storeAlign(setDensity(align, d));
  const adjustments = countAdjustments(align);

  // ---- Back ----
  const state = { leaveOpen, toolsOpen, pendingDelete, viewerOuvert: docs.viewerOuvert, fermerViewer: docs.fermerViewer, rowMenu, vue };
  const stateRef = useRef(state);
  stateRef.current = state;
  const leaveRef = useRef(leaveForm);
  leaveRef.current = leaveForm;
  useEffect(
    () =>
      shell.intercepterRetour('module', () => {
        const s = stateRef.current;
        if (s.leaveOpen) setLeaveOpen(false);
        else if (s.toolsOpen) setToolsOpen(false);
        else if (s.pendingDelete) setPendingDelete(null);
        else if (s.viewerOuvert) s.fermerViewer();
        else if (s.rowMenu !== null) setRowMenu(null);
        else if (s.vue !== 'liste') leaveRef.current();
        else return false;
        return true;
      }),
    [],
  );

  // ---- rendering ----
  const closeTools = () => setToolsOpen(false);
  const tools = (
    <>
      <CsvTools docs={docs} module={module} affiches={displayed} peutEcrire={canWrite} onUtilise={closeTools} />
      <button
        type="button"
        className={alignMode ? 'btn mod-btn-petit mod-btn-actif' : 'btn mod-btn-petit'}
        aria-pressed={alignMode}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        data-testid={`alignement-cellules-${module.id}`}
        onClick={toggleAlign}
      >
        {adjustments > 0 ? `Alignement (${adjustments})` : 'Alignement'}
      </button>
      <ListDocumentButtons docs={docs} module={module} affiches={displayed} onUtilise={closeTools} />
    </>
  );

  const menuRecord = rowMenu !== null ? displayed.find((r) => idOf(r) === rowMenu) ?? records.find((r) => idOf(r) === rowMenu) : undefined;
  const targetField = target ? module.champs.find((c) => c.cle === target.fieldKey) ?? null : null;
  const tableProps: ListTableProps = { module, rows: displayed, devise, selection, triColonne: tri.colonne, triSens: tri.sens, onToggleAll: toggleAll, onToggle: toggle, onOpen: openRecord };
  const phoneBarTitle = vue === 'formulaire' ? `${editId === null ? 'Nouveau' : 'Modifier'} · ${module.objetCentral}` : `Fiche · ${module.objetCentral}`;

  return (
    <div className="mod-ecran" data-testid={`module-${module.id}`}>
      {modeTelephone && vue !== 'liste' ? (
        <BarreEcran>
          <div className="mod-barre-telephone" data-testid="barre-contextuelle-module">
            <button type="button" className="btn btn-discret mod-barre-retour" data-testid="btn-retour-vue-module" onClick={leaveForm}>
              Retour
            </button>
            <span className="mod-barre-titre">{phoneBarTitle}</span>
            <button type="button" className="btn btn-discret" data-testid="btn-fermer-vue-module" onClick={leaveForm}>
              {vue === 'formulaire' ? 'Annuler' : 'Fermer'}
            </button>
          </div>
        </BarreEcran>
      ) : null}

      <header className="mod-tete">
        <div className="mod-tete-texte">
          <h2 className="mod-titre">{module.nom}</h2>
          <div className="mod-compte texte-attenue">{headerCountText(displayed, !canWrite)}</div>
        </div>
        <div className="mod-tete-outils">
          {vue === 'liste' ? (
            modeTelephone ? (
              <div className="mod-outils-mobile">
                <button type="button" className="btn mod-btn-petit" aria-expanded={toolsOpen} data-testid="btn-outils-mobile" onClick={() => setToolsOpen(!toolsOpen)}>
                  {`Outils ${toolsOpen ? '▴' : '▾'}`}
                </button>
                {toolsOpen ? <div className="mod-outils-tiroir">{tools}</div> : null}
              </div>
            ) : (
              tools
            )
          ) : modeTelephone ? null : (
            <button type="button" className="btn mod-btn-petit" onClick={leaveForm}>
              Retour à la liste
            </button>
          )}
        </div>
      </header>

      {message ? (
        <div className="boite-info mod-message" role="status" aria-live="polite" data-testid="message-info-module">
          <span>{message}</span>
          <button type="button" className="btn btn-discret mod-btn-petit" aria-label="Fermer le message" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      ) : null}

      {vue === 'liste' ? (
        <>
          <div className="mod-indicateurs">
            {indicators.map((ind) => (
              <div className="mod-indicateur" key={ind.libelle}>
                <div className="mod-indicateur-libelle">{ind.libelle}</div>
                <div className="mod-indicateur-valeur">{ind.estMontant ? formatMontant(ind.valeur, devise) : String(ind.valeur)}</div>
              </div>
            ))}
          </div>

          <div className="mod-barre-liste">
            <input
              type="search"
              className="ctl-saisie mod-recherche"
              placeholder="Rechercher…"
              aria-label={`Rechercher dans ${module.nom}`}
              data-testid={`recherche-${module.id}`}
              value={recherche}
              onChange={(e) => changeSearch(e.target.value)}
            />
            {statusField?.options?.length ? (
              <select className="ctl-saisie mod-filtre" aria-label="Filtrer par statut" data-testid={`filtre-${module.id}`} value={filtreStatut} onChange={(e) => changeFilter(e.target.value)}>
                <option value={FILTRE_TOUS}>Tous</option>
                {statusField.options.map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </select>
            ) : null}
            {canWrite ? (
              <button type="button" className="btn btn-primaire mod-ajouter" aria-label={`Ajouter ${module.objetCentral}`} data-testid={`ajouter-${module.id}`} onClick={openNew}>
                +
              </button>
            ) : null}
          </div>

          {selection.size > 0 ? (
            <div className="mod-barre-selection">
              {canDelete ? (
                <button
                  type="button"
                  className="btn btn-destructif mod-btn-petit"
                  onClick={() => askDelete([...selection], `${selection.size} élément(s) sélectionné(s)`)}
                >
                  {`Supprimer (${selection.size})`}
                </button>
              ) : null}
              <button type="button" className="btn mod-btn-petit" onClick={() => void docs.exporterSelection(displayed.filter((r) => selection.has(idOf(r))))}>
                Exporter PDF sélection
              </button>
            </div>
          ) : null}

          {alignMode && displayed.length > 0 ? (
            <AlignBar
              settings={align}
              target={target}
              targetField={targetField}
              scope={scope}
              onScope={setScope}
              onStyle={applyStyle}
              onDensity={applyDensity}
              onReset={() => setAlign(resetAlignSettings(module.id))}
            />
          ) : null}

          {loading ? (
            <p className="mod-vide">Chargement des données locales...</p>
          ) : records.length === 0 ? (
            <div className="mod-vide">
              <p>{`Aucun élément enregistré dans ${module.nom}.`}</p>
              {canWrite ? (
                <button type="button" className="btn btn-primaire" onClick={openNew}>
                  Créer le premier élément
                </button>
              ) : null}
            </div>
          ) : displayed.length === 0 ? (
            <div className="mod-vide">
              <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
              <button type="button" className="btn" onClick={clearFilters}>
                Effacer les filtres
              </button>
            </div>
          ) : compact ? (
            <CompactTable {...tableProps} columns={compactCols} onSort={(cle) => applySort(nextSort(tri, cle))} onMenu={(r) => setRowMenu(idOf(r))} />
          ) : (
            <FullTable
              {...tableProps}
              columns={columns}
              canWrite={canWrite}
              alignMode={alignMode}
              align={align}
              target={target}
              onSort={sortOn}
              onHeaderDouble={headerDouble}
              onSelectCell={selectCell}
              onEdit={openEdit}
            />
          )}
        </>
      ) : null}

      {vue === 'formulaire' ? (
        <RecordForm
          module={module}
          values={formValues}
          errors={errors}
          devise={devise}
          isNew={editId === null}
          showTraining={editId === null && !modeFormation}
          focusedNumeric={focusedNumeric}
          onNumericFocus={setFocusedNumeric}
          onChange={changeValue}
          onTrain={() => shell.entrainerFormulaire(module.id)}
          onCancel={leaveForm}
          onSubmit={() => void save()}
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
      {pendingDelete ? <DeleteDialog caption={pendingDelete.caption} onCancel={() => setPendingDelete(null)} onConfirm={() => void confirmDelete()} /> : null}
      {leaveOpen ? <LeaveDialog onContinue={() => setLeaveOpen(false)} onAbandon={toList} onSave={() => void save()} /> : null}
    </div>
  );
}
