// Everything drawn once signed in, gathered in one chunk apart from the first
// screens: one request on a slow phone link, and its stylesheet arrives whole.
// The order follows the shell's former imports, which sets the order of the styles.
export { CollabBanner } from '../../collaborator/Banner';
export { ConflictDialog } from '../../merge/ConflictDialog';
export { Frame } from './Frame';
export { CurrentScreen } from '../screens/CurrentScreen';
export { WorkingArea } from './WorkingArea';
