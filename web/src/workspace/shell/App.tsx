// The first screens are drawn in the frame's root: the frame's sheets come with the shell,
// at the places they always had in the cascade (the Wi-Fi banner's before the frame's).
import { OwnerShell } from './OwnerShell';
import '../../collaborator/collab.css';
import { CollaboratorShell } from './CollaboratorShell';
import '../../ui/sync.css';
import './frame.css';
import type { ModeCollaborateur } from '../../collaborator/mode';

/**
 * The single top-level screen. Owner or collaborator is chosen once, at start-up: `collaborateur`
 * is set when the page was served by a master device, and each side has its own subtree.
 */
export function App({ collaborateur = null }: { collaborateur?: ModeCollaborateur | null }) {
  return collaborateur ? <CollaboratorShell mode={collaborateur} /> : <OwnerShell />;
}
