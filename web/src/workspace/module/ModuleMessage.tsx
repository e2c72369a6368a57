// The module's information strip. It sticks under the header (and the phone
// bar) so that an outcome reached from the bottom of a long record view is
// seen where the user is, not above the record out of sight.

import { useEffect } from 'react';
import { subscribeConflictOutcome, derniereIssueConflit } from '../../merge/pendingConflicts';

interface Props {
  message: string;
  /** The phone bar of the form and record view sticks above it. */
  sousBarre: boolean;
  onClose(): void;
}

export function ModuleMessage({ message, sousBarre, onClose }: Props) {
  if (!message) return null;
  return (
    <div
      className={sousBarre ? 'boite-info mod-message mod-message-sous-barre' : 'boite-info mod-message'}
      role="status"
      aria-live="polite"
      data-testid="message-info-module"
    >
      <span>{message}</span>
      <button type="button" className="btn btn-discret mod-btn-petit" aria-label="Fermer le message" onClick={onClose}>
        Fermer
      </button>
    </div>
  );
}

/** A conflict settled or put off in the dialog replaces the strip's call to choose a version. */
export function useConflictOutcome(setMessage: (m: string) => void): void {
  useEffect(() => subscribeConflictOutcome(() => setMessage(derniereIssueConflit())), [setMessage]);
}
