import { useId, type ReactNode } from 'react';
import type { ScreenKey } from '../../ui/shellContext';
import { entryVisible, isModuleActive, type FrameCommands } from './frameCommands';
import { Icon } from '../../ui/Icon';

/** `grille`: short entries, two to a row, so that the whole drawer fits a phone's height. */
function DrawerSection({ titre, grille, children }: { titre: string; grille?: boolean; children: ReactNode }) {
  const id = useId();
  return (
    <div className={grille ? 'tiroir-section tiroir-section-grille' : 'tiroir-section'} role="group" aria-labelledby={id}>
      <p className="tiroir-section-titre" id={id}>
        {titre}
      </p>
      {children}
    </div>
  );
}

interface DrawerEntryProps {
  icone: string;
  libelle: string;
  onClick(): void;
  actif?: boolean;
  destructif?: boolean;
  testId?: string;
}

function DrawerEntry({ icone, libelle, onClick, actif, destructif, testId }: DrawerEntryProps) {
  const classes = ['tiroir-entree', actif ? 'actif' : '', destructif ? 'destructif' : ''].filter(Boolean).join(' ');
  return (
    <button type="button" className={classes} aria-current={actif ? 'page' : undefined} data-testid={testId} onClick={onClick}>
      <Icon cle={icone} taille={18} />
      <span>{libelle}</span>
    </button>
  );
}

interface ScreenEntry {
  ecran: ScreenKey;
  icone: string;
  libelle: string;
  testId?: string;
}

function screenEntries(c: FrameCommands, liste: ScreenEntry[]) {
  return liste
    .filter((e) => entryVisible(c, e.ecran))
    .map((e) => (
      <DrawerEntry key={e.ecran} icone={e.icone} libelle={e.libelle} testId={e.testId} actif={c.ecran === e.ecran} onClick={() => c.ouvrir(e.ecran)} />
    ));
}

function moduleEntries(c: FrameCommands, modules: FrameCommands['modules']) {
  return modules.map((m) => <DrawerEntry key={m.id} icone={m.icone} libelle={m.nom} actif={isModuleActive(c, m.id)} onClick={() => c.ouvrirModule(m.id)} />);
}

function ThemeEntry({ c, testId }: { c: FrameCommands; testId?: string }) {
  const sombre = c.theme === 'sombre';
  return (
    <DrawerEntry
      icone={sombre ? 'mode-clair' : 'mode-sombre'}
      libelle={sombre ? 'Mode clair' : 'Mode sombre'}
      testId={testId}
      onClick={() => {
        c.toggleTheme();
        c.fermerTiroirs();
      }}
    />
  );
}

/** Floating panel under the header with every destination. */
export function ModulesDrawer({ c }: { c: FrameCommands }) {
  return (
    <nav className="tiroir tiroir-modules" aria-label="Menu principal" data-testid="drawer-modules">
      <DrawerSection titre="Navigation">
        <DrawerEntry icone="accueil" libelle="Tableau de bord" actif={c.ecran === 'accueil'} onClick={() => c.ouvrir('accueil', true)} />
        {screenEntries(c, [{ ecran: 'graphiques', icone: 'dashboard', libelle: 'Graphiques', testId: 'drawer-graphiques' }])}
      </DrawerSection>
      <DrawerSection titre="Modules métier">
        {moduleEntries(c, c.modules)}
      </DrawerSection>
      <DrawerSection titre="Administration & Outils" grille>
        {screenEntries(c, [
          { ecran: 'parametres', icone: 'parametres', libelle: 'Paramètres', testId: 'drawer-parametres' },
          { ecran: 'equipe', icone: 'equipe', libelle: 'Équipe & Wi-Fi' },
          { ecran: 'journal', icone: 'journal', libelle: 'Journal SHA-256' },
          { ecran: 'formation', icone: 'formation', libelle: 'Formation' },
          { ecran: 'aide', icone: 'aide', libelle: 'Aide interactive' },
          { ecran: 'apropos', icone: 'info', libelle: 'À propos' },
        ])}
      </DrawerSection>
      <DrawerSection titre="Session & Affichage" grille>
        <ThemeEntry c={c} testId="drawer-theme" />
        <DrawerEntry icone="cadenas" libelle={c.verrou.tiroir} destructif onClick={c.verrouiller} />
      </DrawerSection>
    </nav>
  );
}

/** Floating panel above the phone's bottom bar with what the bar has no room for. */
export function MoreDrawer({ c }: { c: FrameCommands }) {
  return (
    <nav className="tiroir tiroir-plus" aria-label="Menu Plus" data-testid="drawer-plus">
      <DrawerSection titre="Autres modules">
        {moduleEntries(c, c.modules.slice(3, 5))}
      </DrawerSection>
      <DrawerSection titre="Administration & Outils">
        <DrawerEntry icone="accueil" libelle="Tableau de bord" actif={c.ecran === 'accueil'} onClick={() => c.ouvrir('accueil', true)} />
        {screenEntries(c, [
          { ecran: 'graphiques', icone: 'dashboard', libelle: 'Graphiques' },
          { ecran: 'parametres', icone: 'parametres', libelle: 'Paramètres' },
          { ecran: 'equipe', icone: 'equipe', libelle: 'Équipe & Wi-Fi' },
          { ecran: 'journal', icone: 'journal', libelle: 'Audit SHA-256' },
          { ecran: 'formation', icone: 'formation', libelle: 'Formation' },
          { ecran: 'aide', icone: 'aide', libelle: 'Aide' },
          { ecran: 'apropos', icone: 'info', libelle: 'À propos' },
        ])}
      </DrawerSection>
      <DrawerSection titre="Affichage & Session">
        <ThemeEntry c={c} />
        <DrawerEntry icone="cadenas" libelle={c.verrou.tiroirCourt} destructif onClick={c.verrouiller} />
      </DrawerSection>
    </nav>
  );
}
