import { NOM_APPLICATION } from '../platform/appIdentity';
import { EDITEUR } from '../platform/issuer';
import './brand.css';

/** The application icon. */
export function AppIcon({ className, testId }: { className: string; testId?: string }) {
  return <img className={className} src="icon-256.png" alt="" data-testid={testId} />;
}

/** The brand logo on its white plate. */
export function BrandLogo() {
  return (
    <span className="plaque-logo">
      <img src={EDITEUR.logo} alt="Logo officiel VELDRA" width={800} height={240} />
    </span>
  );
}

/** Header of the assistant and the login screen: icon, brand logo (desktop widths) and name. */
export function MinimalHeader({ avecLogo }: { avecLogo: boolean }) {
  return (
    <header className="entete-minimal">
      <AppIcon className="entete-icone-app" />
      {avecLogo && <BrandLogo />}
      <h1 className="entete-titre">{NOM_APPLICATION}</h1>
    </header>
  );
}
