import { useId, type ReactNode } from 'react';
import type { CleEcran } from '../shellContext';
import { entreeVisible, estModuleActif, type CommandesCadre } from './commandes';
import { Icone } from './Icone';

function Section({ titre, children }: { titre: string; children: ReactNode }) {
  const id = useId();
  return (
    <div className="tiroir-section" role="group" aria-labelledby={id}>
      <p className="tiroir-section-titre" id={id}>
        {titre}
      </p>
      {children}
    </div>
  );
}

interface EntreeProps {
  icone: string;
  libelle: string;
  onClick(): void;
  actif?: boolean;
  destructif?: boolean;
  testId?: string;
}

function Entree({ icone, libelle, onClick, actif, destructif, testId }: EntreeProps) {
  const classes = ['tiroir-entree', actif ? 'actif' : '', destructif ? 'destructif' : ''].filter(Boolean).join(' ');
  return (
    <button type="button" className={classes} aria-current={actif ? 'page' : undefined} data-testid={testId} onClick={onClick}>
      <Icone cle={icone} taille={18} />
      <span>{libelle}</span>
    </button>
  );
}

interface EntreeEcran {
  ecran: CleEcran;
  icone: string;
  libelle: string;
  testId?: string;
}

function entreesEcrans(c: CommandesCadre, liste: EntreeEcran[]) {
  return liste
    .filter((e) => entreeVisible(c, e.ecran))
    .map((e) => (
      <Entree key={e.ecran} icone={e.icone} libelle={e.libelle} testId={e.testId} actif={c.ecran === e.ecran} onClick={() => c.ouvrir(e.ecran)} />
    ));
}

function entreesModules(c: CommandesCadre, modules: CommandesCadre['modules']) {
  return modules.map((m) => <Entree key={m.id} icone={m.icone} libelle={m.nom} actif={estModuleActif(c, m.id)} onClick={() => c.ouvrirModule(m.id)} />);
}

function EntreeTheme({ c, testId }: { c: CommandesCadre; testId?: string }) {
  const sombre = c.theme === 'sombre';
  return (
    <Entree
      icone={sombre ? 'mode-clair' : 'mode-sombre'}
      libelle={sombre ? 'Mode clair' : 'Mode sombre'}
      testId={testId}
      onClick={() => {
        c.basculerTheme();
        c.fermerTiroirs();
      }}
    />
  );
}

/** Floating panel under the header with every destination. */
export function TiroirModules({ c }: { c: CommandesCadre }) {
  return (
    <nav className="tiroir tiroir-modules" aria-label="Menu principal" data-testid="drawer-modules">
      <Section titre="Navigation">
        <Entree icone="accueil" libelle="Tableau de bord" actif={c.ecran === 'accueil'} onClick={() => c.ouvrir('accueil', true)} />
      </Section>
      <Section titre="Modules métier">
        {entreesModules(c, c.modules)}
      </Section>
      <Section titre="Administration & Outils">
        {entreesEcrans(c, [
          { ecran: 'parametres', icone: 'parametres', libelle: 'Paramètres', testId: 'drawer-parametres' },
          { ecran: 'equipe', icone: 'equipe', libelle: 'Équipe & Wi-Fi' },
          { ecran: 'journal', icone: 'journal', libelle: 'Journal SHA-256' },
          { ecran: 'formation', icone: 'formation', libelle: 'Formation' },
          { ecran: 'aide', icone: 'aide', libelle: 'Aide interactive' },
          { ecran: 'apropos', icone: 'info', libelle: 'À propos' },
        ])}
      </Section>
      <Section titre="Session & Affichage">
        <EntreeTheme c={c} testId="drawer-theme" />
        <Entree icone="cadenas" libelle={c.modeCollaborateur ? 'Déconnexion Wi-Fi' : 'Verrouiller la session'} destructif onClick={c.verrouiller} />
      </Section>
    </nav>
  );
}

/** Floating panel above the phone's bottom bar with what the bar has no room for. */
export function TiroirPlus({ c }: { c: CommandesCadre }) {
  return (
    <nav className="tiroir tiroir-plus" aria-label="Menu Plus" data-testid="drawer-plus">
      <Section titre="Autres modules">
        {entreesModules(c, c.modules.slice(3, 5))}
      </Section>
      <Section titre="Administration & Outils">
        <Entree icone="accueil" libelle="Tableau de bord" actif={c.ecran === 'accueil'} onClick={() => c.ouvrir('accueil', true)} />
        {entreesEcrans(c, [
          { ecran: 'parametres', icone: 'parametres', libelle: 'Paramètres' },
          { ecran: 'equipe', icone: 'equipe', libelle: 'Équipe & Wi-Fi' },
          { ecran: 'journal', icone: 'journal', libelle: 'Audit SHA-256' },
          { ecran: 'formation', icone: 'formation', libelle: 'Formation' },
          { ecran: 'aide', icone: 'aide', libelle: 'Aide' },
          { ecran: 'apropos', icone: 'info', libelle: 'À propos' },
        ])}
      </Section>
      <Section titre="Affichage & Session">
        <EntreeTheme c={c} />
        <Entree icone="cadenas" libelle={c.modeCollaborateur ? 'Déconnexion Wi-Fi' : 'Verrouiller'} destructif onClick={c.verrouiller} />
      </Section>
    </nav>
  );
}
