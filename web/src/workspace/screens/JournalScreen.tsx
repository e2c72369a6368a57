import { useEffect, useState } from 'react';
import { latest, verify, type EntreeJournal } from '../../core/journal';
import './journal.css';

/** "2026-11-28T09:15:02.123Z" → "2026-11-28 09:15:02" */
export function shownTimestamp(iso: string): string {
  return String(iso ?? '').replace('T', ' ').slice(0, 19);
}

/** The verification's outcome in words. */
export function verificationText(r: { ok: boolean; message: string; intact: boolean; total: number; anomalieIndex?: number }): string {
  if (!r.ok) return r.message;
  return r.intact ? `Chaîne SHA-256 intacte (${r.total} entrées).` : `Anomalie détectée à l'index ${r.anomalieIndex}.`;
}

/** The latest journal entries and the chain check (the list is read once per opening). */
export function JournalScreen() {
  const [entrees, setEntrees] = useState<EntreeJournal[]>([]);
  const [lecture, setLecture] = useState('');
  const [resultat, setResultat] = useState<string | null>(null);
  const [verification, setVerification] = useState(false);

  useEffect(() => {
    let actif = true;
    void latest(80).then((r) => {
      if (!actif) return;
      setEntrees(r.entrees);
      setLecture(r.ok ? '' : r.message);
    });
    return () => {
      actif = false;
    };
  }, []);

  const check = async () => {
    setVerification(true);
    setResultat(verificationText(await verify()));
    setVerification(false);
  };

  return (
    <section className="carte" data-testid="ecran-journal">
      <div className="journal-tete">
        <h2 className="carte-titre">Journal d'audit chaîné (SHA-256)</h2>
        <button type="button" className="btn btn-primaire" data-testid="btn-verifier-journal" disabled={verification} onClick={check}>
          Vérifier l'intégrité SHA-256
        </button>
      </div>
      {resultat !== null && (
        <div className="boite-info" role="status" data-testid="resultat-journal">
          {resultat}
        </div>
      )}
      {lecture && (
        <p className="message-erreur" role="alert">
          {lecture}
        </p>
      )}
      <div className="tableau-cadre" tabIndex={0} role="region" aria-label="Entrées du journal">
        <table className="tableau">
          <thead>
            <tr>
              <th scope="col">Horodatage UTC</th>
              <th scope="col">Utilisateur</th>
              <th scope="col">Action</th>
              <th scope="col">Cible</th>
              <th scope="col">Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {entrees.map((e) => (
              <tr key={e.id}>
                <td style={{ whiteSpace: 'nowrap' }}>{shownTimestamp(e.horodatage)}</td>
                <td>{e.utilisateur}</td>
                <td>{e.action}</td>
                <td>{e.cible}</td>
                <td className="mono">{String(e.hash_courant ?? '').slice(0, 12)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
