import { useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'react';
import { MODULES, moduleParId } from '../../core/catalogue';
import { countByModule } from '../../core/records';
import { surTablesModifiees } from '../../core/tableCache';
import { loadStructure, structureEffective, structureParDefaut, type Structure } from '../../core/identity';
import { prefs } from '../../platform/prefs';
import { AssistantScreen } from '../../security/AssistantScreen';
import { createOwner, writeSessionMarker, clearSessionMarker, readAccounts, readSessionMarker, type Compte } from '../../security/accounts';
import {
  startWatch,
  environnementNavigateur,
  LIMITE_COLLABORATEUR_MS,
  LIMITE_MAITRE_MS,
  RAISON_ARRIERE_PLAN,
  RAISON_INACTIVITE,
  RAISON_MANUELLE,
} from '../../security/lock';
import { LoginScreen } from '../../security/LoginScreen';
import { permissionsFor, roleLabel } from '../../core/roles';
import { useWifiOwner } from '../../sharing/useWifiOwner';
// The first screens are drawn in the frame's root: the frame's sheets come with the shell,
// at the places they always had in the cascade (the Wi-Fi banner's before the frame's).
import '../../collaborator/collab.css';
import { JoinScreen } from '../../team/JoinScreen';
import type { Connexion } from '../../collaborator/login';
import type { ModeCollaborateur } from '../../collaborator/mode';
import { MSG_FIN_ARRIERE_PLAN, MSG_FIN_INACTIVITE, nombresParModule } from '../../collaborator/session';
import { useEtatCollab } from '../../collaborator/useCollaborateur';
import type { Resolveur } from '../../merge/ConflictDialog';
import '../../ui/sync.css';
import { settleWifiConflict } from '../../collaborator/conflicts';
import { conflitsEnAttente, clearConflicts } from '../../merge/pendingConflicts';
import {
  applyToDocument,
  readDisplay,
  readTheme,
  storeDisplay,
  storeTheme,
  type Theme,
  type DisplayValues,
} from '../display/preferences';
import { useKeyboardOpen, useWindowFacts } from '../display/useWindow';
import type { FrameCommands } from './frameCommands';
import './frame.css';
import { MinimalHeader } from '../../ui/Brand';
import { LoadBoundary } from '../../ui/LoadBoundary';
import { LoadingText } from '../../ui/LoadingText';
import { initialSession, sessionReducer, sessionView } from './session';
import { chooseStartup } from './startup';
import { CollabBannerPart, ConflictDialogPart, CurrentScreenPart, FramePart, prefetchWorkingParts } from './workingParts';
import { PRESENT_SCREENS, screenAllowed } from '../navigation/screens';
import { FILTRE_TOUS } from '../module/listRules';
import { recallView, rememberView } from '../module/viewMemory';
import { chooseBack, initialNavigation, navigationReducer, type NavigationState } from '../navigation/stack';
import { RecordSourceContext } from '../../ui/recordSource';
import { LOCAL_RECORDS } from '../../core/recordSource';
import { collaboratorRecords } from '../../collaborator/recordSource';
import { ShellContext, type ScreenKey, type BackHandler, type BackLevel, type ModuleView, type OpenOptions, type ShellContextValue } from '../../ui/shellContext';

const ignorer = () => {};

/** A collaborator's signed-in account as the shell knows accounts (no secrets travel). */
function compteWifi(c: Record<string, unknown>): Compte {
  const t = (v: unknown) => (typeof v === 'string' ? v : '');
  return {
    id: t(c.id) || t(c.identifiant),
    identifiant: t(c.identifiant),
    nom_affiche: t(c.nom_affiche),
    nom_complet: t(c.nom_complet) || t(c.identifiant),
    role: t(c.role),
    sel_hex: '',
    pin_hash_hex: '',
    actif: true,
    cree_le: t(c.cree_le),
  };
}

/**
 * The single top-level screen: start-up, assistant, login, and the working frame.
 * `collaborateur` is set when the page was served by a master device.
 */
export function App({ collaborateur = null }: { collaborateur?: ModeCollaborateur | null }) {
  const fenetre = useWindowFacts();
  const clavier = useKeyboardOpen(fenetre.largeur);
  const [session, dispatchSession] = useReducer(sessionReducer, initialSession);
  const { pret, comptes, compte: compteLocal, verrouille, raison, verrous, echec, tentative } = session;
  const [structure, setStructure] = useState<Structure>(structureParDefaut);
  const [nombres, setNombres] = useState<Record<string, number>>({});
  const [formation, setFormation] = useState(false);
  const [nav, dispatch] = useReducer(navigationReducer, MODULES[0].id, initialNavigation);
  const [theme, setTheme] = useState<Theme>(() => readTheme(prefs, null));
  const [affichage, setAffichage] = useState<DisplayValues>(() => readDisplay(prefs, fenetre.modeTelephone, null));
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [emplacementBarre, setEmplacementBarre] = useState<HTMLElement | null>(null);
  const derniereActivite = useRef(Date.now());
  const gestionnaires = useRef<Record<BackLevel, BackHandler[]>>({ calendrier: [], module: [] });
  const navCourante = useRef<NavigationState>(nav);
  navCourante.current = nav;
  const collab = useEtatCollab(collaborateur);
  const compteCollab = useMemo(() => (collab?.compte ? compteWifi(collab.compte) : null), [collab?.compte]);
  const compte = collaborateur ? compteCollab : compteLocal;
  const nombresCollab = useMemo(() => nombresParModule(collab?.tables ?? null), [collab?.tables]);

  const compteId = compte?.id ?? null;
  const permissions = useMemo(() => permissionsFor(compte?.role), [compte?.role]);

  // Only the latest count may show: an earlier one may have begun before a write.
  const dernierCompte = useRef(0);
  const recount = useCallback(async () => {
    const numero = ++dernierCompte.current;
    const r = await countByModule();
    if (r.ok && numero === dernierCompte.current) setNombres(r.comptes);
  }, []);
  // Counts follow every committed write, wherever it came from; one recount per burst of tables.
  useEffect(() => {
    if (collaborateur) return;
    let prevu = false;
    return surTablesModifiees(() => {
      if (prevu) return;
      prevu = true;
      queueMicrotask(() => {
        prevu = false;
        void recount();
      });
    });
  }, [collaborateur, recount]);

  const wifi = useWifiOwner({ pret, structure, recompter: recount });
  const { echangerMaintenant } = wifi;
  // Screens recount right after changing local data: collaborators get the change at once too.
  const apresChangement = useCallback(async () => {
    await recount();
    void echangerMaintenant();
  }, [recount, echangerMaintenant]);

  // Start-up: accounts and lock state, identity, record counts.
  useEffect(() => {
    let annule = false;
    void (async () => {
      // A collaborator's browser skips the owner's accounts and lock: its session is the master's.
      if (collaborateur) {
        await collaborateur.session.demarrer();
        if (annule) return;
        derniereActivite.current = Date.now();
        dispatchSession({ type: 'collaborateur-pret' });
        return;
      }
      const d = chooseStartup(await readAccounts(), readSessionMarker());
      if (d.etat === 'echec') {
        if (!annule) dispatchSession({ type: 'demarrage', demarrage: d });
        return;
      }
      const st = await loadStructure();
      await recount();
      if (annule) return;
      setStructure(st.structure);
      derniereActivite.current = Date.now();
      dispatchSession({ type: 'demarrage', demarrage: d });
    })();
    return () => {
      annule = true;
    };
  }, [recount, tentative, collaborateur]);

  // An account's theme and display values are read first, then applied and written back.
  useEffect(() => {
    const t = readTheme(prefs, compteId);
    const a = readDisplay(prefs, fenetre.modeTelephone, compteId);
    storeTheme(prefs, t, compteId);
    setTheme(t);
    setAffichage(storeDisplay(prefs, a, fenetre.modeTelephone, compteId));
  }, [compteId, fenetre.modeTelephone]);

  useLayoutEffect(() => applyToDocument(theme, affichage), [theme, affichage]);

  // Once a first screen is drawn, the working screens' code comes in the background.
  const vue = sessionView(session);
  const premierEcranAffiche = vue !== 'chargement';
  useEffect(() => {
    if (!premierEcranAffiche) return;
    const minuterie = setTimeout(() => void prefetchWorkingParts(), 0);
    return () => clearTimeout(minuterie);
  }, [premierEcranAffiche]);

  const verrouiller = useCallback((texte: string) => {
    clearSessionMarker();
    dispatchSession({ type: 'verrouiller', raison: texte });
    dispatch({ type: 'verrouillage' });
    // The unlock checks the accounts as they are now (revoked, added, new PIN), not as they were at start-up.
    void readAccounts().then((r) => {
      if (r.ok) dispatchSession({ type: 'comptes-relus', comptes: r.comptes });
    });
  }, []);

  // The session watch runs while an account works unlocked; a collaborator's ends the Wi-Fi session.
  const jetonWifi = collab?.jeton ?? null;
  useEffect(() => {
    if (!pret || !compteId || verrouille) return;
    return startWatch(environnementNavigateur(), {
      limiteMs: collaborateur ? LIMITE_COLLABORATEUR_MS : LIMITE_MAITRE_MS,
      derniereActivite: derniereActivite.current,
      surActivite: (t) => {
        derniereActivite.current = t;
      },
      surExpiration: (cause) => {
        if (!collaborateur) verrouiller(cause === 'inactivite' ? RAISON_INACTIVITE : RAISON_ARRIERE_PLAN);
        else void collaborateur.session.deconnecter(cause === 'inactivite' ? MSG_FIN_INACTIVITE : MSG_FIN_ARRIERE_PLAN);
      },
    });
  }, [pret, compteId, verrouille, verrouiller, collaborateur, jetonWifi]);

  // Every arrival on a screen starts at the top; home recounts. Only an arrival runs it: the screen
  // and the recount are read as they are then, not watched.
  const surArrivee = useRef({ ecran: nav.ecran, recompter: recount });
  surArrivee.current = { ecran: nav.ecran, recompter: recount };
  useEffect(() => {
    if (nav.arrivee === 0) return;
    window.scrollTo(0, 0);
    if (surArrivee.current.ecran === 'accueil') void surArrivee.current.recompter();
  }, [nav.arrivee]);

  const connecte = useCallback(
    (c: Compte) => {
      writeSessionMarker(c.id);
      derniereActivite.current = Date.now();
      const autre = compteId !== c.id;
      dispatchSession({ type: 'connecte', compte: c });
      dispatch({ type: 'deverrouillage', viderPile: autre });
    },
    [compteId],
  );

  const connecteWifi = useCallback(
    (c: Connexion) => {
      derniereActivite.current = Date.now();
      dispatch({ type: 'deverrouillage', viderPile: true });
      void collaborateur?.session.ouvrirSession(c);
    },
    [collaborateur],
  );

  // A collaborator settles conflicts through the master; no team screen to tell.
  const resoudreWifi = useMemo<Resolveur | undefined>(() => (collaborateur ? (c, choix) => settleWifiConflict(collaborateur.session, c, choix) : undefined), [collaborateur]);

  // The record source, chosen once: the owner's copy over Wi-Fi on a collaborator's page, else this device's database.
  const records = useMemo(
    () =>
      collaborateur
        ? collaboratorRecords({
            tables: () => collaborateur.session.etat().tables,
            subscribe: (f) => collaborateur.session.abonner(f),
            send: (m) => collaborateur.session.ecrire(m),
          })
        : LOCAL_RECORDS,
    [collaborateur],
  );

  const terminerAssistant = useCallback(
    async (identifiant: string, pin: string, st: Structure) => {
      const r = await createOwner(identifiant, pin, st);
      if (!r.ok) return r;
      derniereActivite.current = Date.now();
      setStructure(structureEffective(st));
      await recount();
      dispatchSession({ type: 'proprietaire-cree', compte: r.compte });
      dispatch({ type: 'deverrouillage', viderPile: true });
      return { ok: true, message: '' };
    },
    [recount],
  );

  const openScreen = useCallback(
    (ecran: ScreenKey, options?: OpenOptions) => {
      if (!PRESENT_SCREENS.has(ecran) || !screenAllowed(ecran, permissions, !!collaborateur)) return;
      dispatch({ type: 'naviguer', cible: { genre: 'ecran', ecran, reinitialiser: options?.reinitialiser === true } });
    },
    [permissions, collaborateur],
  );

  const openModule = useCallback((id: string, options?: { recherche?: string }) => {
    const cible = moduleParId(id) ?? MODULES[0];
    // the list reads its search from the view memory when it opens
    if (options?.recherche !== undefined) rememberView(cible.id, { recherche: options.recherche, filtreStatut: FILTRE_TOUS, scrollY: 0 }, recallView(cible));
    dispatch({ type: 'naviguer', cible: { genre: 'module', moduleId: cible.id } });
  }, []);

  const retour = useCallback(() => {
    const n = navCourante.current;
    const demander = (niveau: BackLevel) => {
      const liste = gestionnaires.current[niveau];
      for (let i = liste.length - 1; i >= 0; i--) if (liste[i]()) return true;
      return false;
    };
    const action = chooseBack(
      { dialogueQuitter: n.enAttente !== null, dialogueSauvegarde: false, conflits: conflitsEnAttente().length > 0, tiroirOuvert: n.tiroirModules || n.tiroirPlus, ecran: n.ecran },
      demander,
    );
    if (action === 'fermer-dialogue-quitter') dispatch({ type: 'continuer-saisie' });
    else if (action === 'vider-conflits') clearConflicts();
    else if (action === 'fermer-tiroirs') dispatch({ type: 'fermer-tiroirs' });
    else if (action === 'depiler') dispatch({ type: 'depiler' });
  }, []);

  // Stable, so that the screens' effects which report to the shell run only when what they report changes.
  const reportFormDirty = useCallback((modifie: boolean) => dispatch({ type: 'formulaire-modifie', modifie }), []);
  const reportView = useCallback((vue: ModuleView) => dispatch({ type: 'vue', vue }), []);

  const interceptBack = useCallback((niveau: BackLevel, g: BackHandler) => {
    gestionnaires.current[niveau].push(g);
    return () => {
      gestionnaires.current[niveau] = gestionnaires.current[niveau].filter((x) => x !== g);
    };
  }, []);

  const toggleTheme = useCallback(() => {
    const t: Theme = theme === 'sombre' ? 'clair' : 'sombre';
    storeTheme(prefs, t, compteId);
    setTheme(t);
  }, [theme, compteId]);

  const changeDisplay = useCallback(
    (v: DisplayValues) => setAffichage(storeDisplay(prefs, v, fenetre.modeTelephone, compteId)),
    [fenetre.modeTelephone, compteId],
  );

  const module = moduleParId(nav.moduleId) ?? MODULES[0];
  const structureActive = collab && collab.compte ? collab.structure : structure;
  const recountForContext = useMemo(() => (collaborateur ? async () => {} : apresChangement), [collaborateur, apresChangement]);

  const contexte = useMemo<ShellContextValue | null>(
    () =>
      compte && {
        compte,
        permissions,
        libelleRole: roleLabel(compte.role),
        modeFormation: formation,
        modeCollaborateur: !!collaborateur,
        enLigneWifi: collaborateur ? !!collab?.enLigne : undefined,
        devise: structureActive.devise,
        structure: structureActive,
        changerStructure: setStructure,
        modules: MODULES,
        comptes: collaborateur ? nombresCollab : nombres,
        ouvrir: openScreen,
        ouvrirModule: openModule,
        retour,
        intercepterRetour: interceptBack,
        signalerFormulaireModifie: reportFormDirty,
        signalerVue: reportView,
        recompter: recountForContext,
        entrainerFormulaire: (id) => {
          setFormation(true);
          openModule(id);
        },
        modeTelephone: fenetre.modeTelephone,
        classeLargeur: fenetre.classe,
        clavierOuvert: clavier,
        emplacementBarre,
      },
    [compte, permissions, formation, structureActive, nombres, nombresCollab, collaborateur, collab?.enLigne, openScreen, openModule, retour, interceptBack, reportFormDirty, reportView, recountForContext, fenetre.modeTelephone, fenetre.classe, clavier, emplacementBarre],
  );

  const racine = ['app-racine', `classe-${fenetre.classe}`, fenetre.modeTelephone ? 'mode-telephone' : '', fenetre.telephoneBas ? 'telephone-bas' : '']
    .filter(Boolean)
    .join(' ');

  if (vue === 'echec') {
    return (
      <div className={racine}>
        <MinimalHeader avecLogo={fenetre.classe === 'bureau'} />
        <main className="page-centree">
          <div className="carte carte-connexion">
            <p className="message-erreur" role="alert" style={{ marginTop: 0 }}>
              {echec}
            </p>
            <button type="button" className="btn btn-primaire" onClick={() => dispatchSession({ type: 'reessayer' })}>
              Réessayer
            </button>
          </div>
        </main>
      </div>
    );
  }
  if (vue === 'chargement') return <LoadingText />;
  if (collaborateur && (!compte || !contexte)) {
    return (
      <div className={racine}>
        <MinimalHeader avecLogo={fenetre.classe === 'bureau'} />
        <JoinScreen mode={collaborateur} messageInitial={collab?.messageRejoindre ?? ''} onConnecte={connecteWifi} />
      </div>
    );
  }
  if ((!collaborateur && vue !== 'travail') || !compte || !contexte) {
    return (
      <div className={racine}>
        <MinimalHeader avecLogo={fenetre.classe === 'bureau'} />
        {!compte ? (
          <AssistantScreen onTerminer={terminerAssistant} />
        ) : (
          <LoginScreen key={verrous} comptes={comptes} raisonVerrouillage={raison} onConnecte={connecte} />
        )}
      </div>
    );
  }

  const commandes: FrameCommands = {
    classe: fenetre.classe,
    modeTelephone: fenetre.modeTelephone,
    ecran: nav.ecran,
    moduleId: module.id,
    modules: MODULES,
    permissions,
    modeCollaborateur: !!collaborateur,
    identifiant: compte.identifiant,
    theme,
    ecranVisible: (e) => PRESENT_SCREENS.has(e),
    ouvrir: (e, reinitialiser) => openScreen(e, { reinitialiser }),
    ouvrirModule: openModule,
    retour,
    toggleTheme,
    verrouiller: () => {
      if (!collaborateur) return verrouiller(RAISON_MANUELLE);
      dispatch({ type: 'verrouillage' });
      void collaborateur.session.deconnecter();
    },
    tiroirModules: nav.tiroirModules,
    tiroirPlus: nav.tiroirPlus,
    basculerTiroirModules: () => dispatch({ type: 'basculer-tiroir-modules' }),
    basculerTiroirPlus: () => dispatch({ type: 'basculer-tiroir-plus' }),
    fermerTiroirs: () => dispatch({ type: 'fermer-tiroirs' }),
    barreLateraleRepliee: barreRepliee,
    basculerBarreLaterale: () => setBarreRepliee((v) => !v),
  };

  return (
    <ShellContext.Provider value={contexte}>
      <RecordSourceContext.Provider value={records}>
      <LoadBoundary
        cadre={(carte) => (
          <div className={racine}>
            <MinimalHeader avecLogo={fenetre.classe === 'bureau'} />
            {carte}
          </div>
        )}
      >
        <FramePart.Component
          racine={racine}
          c={commandes}
          nav={nav}
          formation={formation}
          quitterFormation={() => setFormation(false)}
          clavierOuvert={clavier}
          refit={`${compteId}|${nav.ecran}|${fenetre.largeur}x${fenetre.hauteur}`}
          continuerSaisie={() => dispatch({ type: 'continuer-saisie' })}
          quitterSansEnregistrer={() => dispatch({ type: 'quitter-sans-enregistrer' })}
          emplacementBarre={setEmplacementBarre}
          bandeau={
            collaborateur &&
            collab && (
              <CollabBannerPart.Component
                etat={collab}
                libelleRole={contexte.libelleRole}
                synchroniser={() => collaborateur.session.synchroniser()}
                deconnecter={() => commandes.verrouiller()}
              />
            )
          }
        >
          <CurrentScreenPart.Component
            ecran={nav.ecran}
            module={module}
            modules={MODULES}
            affichage={{ valeurs: affichage, changer: changeDisplay }}
            ouvrirModule={openModule}
            ouvrir={(e) => openScreen(e)}
            wifi={wifi}
          />
        </FramePart.Component>
        {resoudreWifi ? <ConflictDialogPart.Component resoudre={resoudreWifi} signaler={ignorer} /> : <ConflictDialogPart.Component />}
      </LoadBoundary>
      </RecordSourceContext.Provider>
    </ShellContext.Provider>
  );
}
