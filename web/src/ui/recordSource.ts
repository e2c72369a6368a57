// The record source the shell chose at start-up, for every screen below it.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { Counts } from '../core/recordCounts';
import { LOCAL_RECORDS, type RecordSource } from '../core/recordSource';

export const RecordSourceContext = createContext<RecordSource>(LOCAL_RECORDS);

export function useRecordSource(): RecordSource {
  return useContext(RecordSourceContext);
}

/** Records per module of the source; the caller redraws when they change, and only then. */
export function useRecordCounts(): Counts {
  const { counts } = useRecordSource();
  return useSyncExternalStore(counts.subscribe, counts.current);
}
