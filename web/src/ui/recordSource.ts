// The record source the shell chose at start-up, for every screen below it.
import { createContext, useContext } from 'react';
import { LOCAL_RECORDS, type RecordSource } from '../core/recordSource';

export const RecordSourceContext = createContext<RecordSource>(LOCAL_RECORDS);

export function useRecordSource(): RecordSource {
  return useContext(RecordSourceContext);
}
