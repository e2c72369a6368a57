import { LoadBoundary } from '../../ui/LoadBoundary';
import { FirstScreen } from './FirstScreen';
import type { WorkingAreaProps } from './WorkingArea';
import { WorkingAreaPart } from './workingParts';

/** The working area once signed in: its code comes in its own chunk, a failed fetch says so plainly. */
export function WorkingShell(props: WorkingAreaProps) {
  return (
    <LoadBoundary cadre={(carte) => <FirstScreen layout={props.layout}>{carte}</FirstScreen>}>
      <WorkingAreaPart.Component {...props} />
    </LoadBoundary>
  );
}
