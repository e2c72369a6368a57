import { createRoot } from 'react-dom/client';
// Shared tokens and building blocks first: every screen's own sheet comes after them.
import './ui/theme.css';
import { installerCrochetsE2e } from './platform/e2eHook';
import { detecterModePage } from './collaborator/mode';
import { App } from './workspace/shell/App';

installerCrochetsE2e();

const root = document.getElementById('root');
// Collaborator or owner is decided before anything else runs.
if (root) void detecterModePage()
    .catch(() => null)
    .then((collaborateur) => createRoot(root).render(<App collaborateur={collaborateur} />));
