import { createRoot } from 'react-dom/client';
import { installerCrochetsE2e } from './platform/e2eHook';
import { App } from './workspace/App';

installerCrochetsE2e();

const root = document.getElementById('root');
if (root) createRoot(root).render(<App />);
