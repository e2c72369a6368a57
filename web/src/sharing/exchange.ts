// The owner's exchange with the Wi-Fi server: pull the collaborators' writes,
// store them, apply them, then push a fresh snapshot. One exchange at a time:
// one asked for while another runs is skipped.
//
// A snapshot identical to the last one pushed is neither rebuilt nor sent:
// the server already holds it, and collaborators see exactly the same data.
// Whatever a pull brings is always followed by a push, so that the server's
// copy is replaced by the owner's even when the owner's data did not change.

import { errorText } from '../core/db';
import type { Invitation } from '../security/invitations';
import { pushSnapshot, pullMutations, type RapportTirage, type SessionWifi } from './host';
import { applyPending, receiveReport } from './pending';
import { buildSnapshot, empreinteSnapshot, type SnapshotConstruit, type SourcesMemoire } from './snapshot';

/** What an exchange did, for the screens to follow. */
export interface ResultatEchange {
  ok: boolean;
  message: string;
  /** True when skipped because another exchange was running. */
  saute: boolean;
  /** Mutations written to the database. */
  ecrites: number;
  /** True when account updates were stored (reload the account list). */
  comptesMaj: boolean;
  /** The new invitation list when the server sent one. */
  invitations: Invitation[] | null;
  /** Sessions and revision of the pull, when the pull answered. */
  sessions: SessionWifi[] | null;
  revision: number | null;
  /** Refused sign-ins of the last hour per identifiant, when the pull answered. */
  refus: Record<string, number> | null;
  /** True when a snapshot was sent. */
  pousse: boolean;
}

export interface EchangeWifi {
  /** Runs one exchange (or skips it when one is running). Never rejects. */
  echanger(): Promise<ResultatEchange>;
  /** Applies what earlier exchanges left stored (at start-up). Skipped while an exchange runs. */
  appliquerReliquat(): Promise<ResultatEchange>;
  /** Remembers a snapshot the server received otherwise (with the start). */
  noterPousse(s: SnapshotConstruit): void;
  /** Forgets the last snapshot pushed (after a stop: the next start sends its own). */
  oublierPousse(): void;
  /** True while an exchange runs. */
  readonly enCours: boolean;
}

type Recu = Pick<RapportTirage, 'mutations' | 'comptes_maj' | 'invitations_maj'>;

/** An unstored pull followed by a new one: mutations in order, the newer account and invitation copies. */
function joindre(avant: Recu | null, apres: Recu): Recu {
  if (!avant) return apres;
  return {
    mutations: [...avant.mutations, ...apres.mutations],
    comptes_maj: apres.comptes_maj ?? avant.comptes_maj,
    invitations_maj: apres.invitations_maj ?? avant.invitations_maj,
  };
}

const vide = (): ResultatEchange => ({
  ok: true,
  message: '',
  saute: false,
  ecrites: 0,
  comptesMaj: false,
  invitations: null,
  sessions: null,
  revision: null,
  refus: null,
  pousse: false,
});

/** The exchange over the shell's in-memory state, read at each run. */
export function createWifiExchange(memoire: () => SourcesMemoire): EchangeWifi {
  let enCours = false;
  let dernier: SnapshotConstruit | null = null;
  // What a pull brought but could not be stored: joined to the next pull, since the server
  // will not hand it over again.
  let nonStocke: Recu | null = null;

  async function garde(corps: (r: ResultatEchange) => Promise<void>): Promise<ResultatEchange> {
    if (enCours) return { ...vide(), saute: true };
    enCours = true;
    const r = vide();
    try {
      await corps(r);
    } catch (e) {
      r.ok = false;
      r.message = r.message || errorText(e);
    } finally {
      enCours = false;
    }
    return r;
  }

  async function apply(r: ResultatEchange): Promise<void> {
    const a = await applyPending();
    r.ecrites += a.ecrites;
    if (!a.ok) throw new Error(a.message);
  }

  return {
    get enCours() {
      return enCours;
    },
    noterPousse(s) {
      dernier = s;
    },
    oublierPousse() {
      dernier = null;
    },
    appliquerReliquat: () => garde(apply),
    echanger: () =>
      garde(async (r) => {
        const rapport = await pullMutations();
        r.sessions = rapport.sessions;
        r.revision = rapport.revision;
        r.refus = rapport.refus;
        const recu = joindre(nonStocke, rapport);
        const stocke = await receiveReport(recu, memoire().invitations);
        if (!stocke.ok) {
          nonStocke = recu;
          throw new Error(stocke.message);
        }
        nonStocke = null;
        r.comptesMaj = stocke.comptesMaj;
        r.invitations = stocke.invitations;
        await apply(r);

        const rienRecu = recu.mutations.length === 0 && recu.comptes_maj === null && recu.invitations_maj === null;
        if (rienRecu && dernier && (await empreinteSnapshot(memoire())) === dernier.empreinte) return;
        const s = await buildSnapshot(memoire());
        if (rienRecu && dernier && s.json === dernier.json) {
          dernier = s;
          return;
        }
        const p = await pushSnapshot(s.json);
        if (!p.ok) throw new Error("Le serveur Wi-Fi n'a pas accepté le snapshot.");
        dernier = s;
        r.pousse = true;
      }),
  };
}
