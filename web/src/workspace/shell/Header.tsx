import { useEffect, useRef } from 'react';
import { NOM_APPLICATION } from '../../platform/appIdentity';
import { fitTitle } from '../../ui/fitTitle';
import { entryVisible, type FrameCommands } from './frameCommands';
import { Icon } from '../../ui/Icon';
import { AppIcon, BrandLogo } from '../../ui/Brand';

/** The working frame's header. `refit` changes whenever the title must be fitted again. */
export function Header({ c, refit }: { c: FrameCommands; refit: string }) {
  const titre = useRef<HTMLHeadingElement>(null);
  const telephone = c.classe === 'telephone';
  const bureau = c.classe === 'bureau';

  useEffect(() => {
    const el = titre.current;
    if (!el) return;
    if (!c.modeTelephone) {
      el.style.fontSize = '';
      el.style.letterSpacing = '';
      return;
    }
    const id = requestAnimationFrame(() => fitTitle(el, 10, 16.5));
    return () => cancelAnimationFrame(id);
  }, [c.modeTelephone, refit]);

  const nomVerrou = c.verrou.bouton;
  const bulleVerrou = `${c.verrou.bulle} (${c.identifiant})`;

  return (
    <header className="entete">
      <div className="entete-groupe entete-groupe-gauche">
        {c.classe === 'tablette' && c.ecran !== 'accueil' && (
          <button type="button" className="btn btn-icone btn-discret" aria-label="Retour" data-testid="btn-retour-header" onClick={c.retour}>
            <Icon cle="chevron-gauche" />
          </button>
        )}
        {!bureau && (
          <button
            type="button"
            className={telephone ? 'btn btn-icone btn-menu' : 'btn btn-menu'}
            aria-label="Menu principal"
            aria-expanded={c.tiroirModules}
            data-testid="bouton-menu-mobile"
            onClick={c.basculerTiroirModules}
          >
            <Icon cle="menu" />
            {!telephone && <span className="btn-menu-mot">Modules</span>}
          </button>
        )}
        {bureau && (
          <button type="button" className="btn" aria-expanded={!c.barreLateraleRepliee} onClick={c.basculerBarreLaterale}>
            <Icon cle="menu" taille={16} />
            {c.barreLateraleRepliee ? 'Afficher menu' : 'Masquer menu'}
          </button>
        )}
        <AppIcon className="entete-icone-app" testId="logo-app-hdr" />
        {bureau && <BrandLogo />}
        <h1 className="entete-titre" ref={titre} data-testid="titre-app-header">
          {NOM_APPLICATION}
        </h1>
      </div>
      <div className="entete-groupe entete-groupe-droite">
        {!telephone && (
          <button type="button" className="btn btn-icone" aria-label="Changer de thème" data-testid="bouton-theme" onClick={c.toggleTheme}>
            <Icon cle={c.theme === 'sombre' ? 'mode-clair' : 'mode-sombre'} />
          </button>
        )}
        {!telephone && entryVisible(c, 'parametres') && (
          <button type="button" className="btn btn-icone" aria-label="Paramètres" data-testid="bouton-parametres" onClick={() => c.ouvrir('parametres')}>
            <Icon cle="parametres" />
          </button>
        )}
        <button type="button" className="btn btn-icone" aria-label={nomVerrou} title={bulleVerrou} data-testid="bouton-verrouiller" onClick={c.verrouiller}>
          <Icon cle="cadenas" />
        </button>
      </div>
    </header>
  );
}
