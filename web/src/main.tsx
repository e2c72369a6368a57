import { createRoot } from 'react-dom/client';
import { installerCrochetsE2e } from './platform/e2eHook';
import { detecterModePage } from './sync/collabMode';
import { App } from './workspace/App';

installerCrochetsE2e();

const root = document.getElementById('root');
// Collaborator or owner is decided before anything else runs.
if (root) void detecterModePage()
    .catch(() => null)
    .then((collaborateur) => createRoot(root).render(<App collaborateur={collaborateur} />));
