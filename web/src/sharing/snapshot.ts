// The snapshot the owner pushes to the Wi-Fi server: every non-training record
// of the module tables, the accounts, the invitations, the deletion markers and
// the organisation identity.
//
// Rebuilding it means serialising every record, so each build also yields a
// cheap fingerprint of its sources: the module tables' write generations (the
// table cache moves them on every committed write) and the small parts as read.
// An unchanged fingerprint means an unchanged snapshot, which need not be built
// or sent again.

import { MODULES } from '../core/catalogue';
import { getDb, PACKAGE_ID, TABLES } from '../core/db';
import { readTable } from '../core/records';
import { generationTable } from '../core/tableCache';
import { asTombstoneList, CLE_TOMBSTONES } from '../core/tombstones';
import { CLE_STRUCTURE, structureEffective, type Structure } from '../core/identity';
import { NOM_PRODUIT } from '../platform/saveFile';
import { CLE_INVITATIONS } from '../security/invitationStore';
import { commeListeInvitations, completerExpireLeMs, type Invitation } from '../security/invitations';
import { VERSION_PUBLIQUE } from '../platform/appIdentity';

/** What the shell holds in memory, used when nothing is stored. */
export interface SourcesMemoire {
  invitations: readonly Invitation[];
  structure: Structure;
}

/** The parts read from the small tables. */
interface PartiesLegeres {
  structure: unknown;
  comptes: unknown[];
  invitations: unknown[];
  tombstones: unknown[];
}

async function readLightParts(memoire: SourcesMemoire): Promise<PartiesLegeres> {
  const db = await getDb();
  const tx = db.transaction([TABLES.comptes, TABLES.meta, TABLES.parametres]);
  const [comptes, inv, tomb, struct] = await Promise.all([
    tx.objectStore(TABLES.comptes).getAll(),
    tx.objectStore(TABLES.meta).get(CLE_INVITATIONS),
    tx.objectStore(TABLES.meta).get(CLE_TOMBSTONES),
    tx.objectStore(TABLES.parametres).get(CLE_STRUCTURE),
  ]);
  const invitations = commeListeInvitations((inv as { valeur?: unknown } | undefined)?.valeur) ?? [...memoire.invitations];
  return {
    structure: struct === undefined ? memoire.structure : structureEffective((struct as { valeur?: unknown }).valeur),
    comptes: comptes as unknown[],
    invitations: invitations.map(completerExpireLeMs),
    tombstones: asTombstoneList((tomb as { valeur?: unknown } | undefined)?.valeur),
  };
}

function generations(): string {
  return MODULES.map((m) => generationTable(m.table)).join(',');
}

/** The fingerprint of what a snapshot built now would hold. Rejects when the database cannot be read. */
export async function empreinteSnapshot(memoire: SourcesMemoire): Promise<string> {
  const g = generations();
  return g + '|' + JSON.stringify(await readLightParts(memoire));
}

/** A built snapshot as JSON text, with the fingerprint of its sources. */
export interface SnapshotConstruit {
  json: string;
  empreinte: string;
}

/** Builds the snapshot. Rejects when a table cannot be read. */
export async function buildSnapshot(memoire: SourcesMemoire): Promise<SnapshotConstruit> {
  // generations first: a write during the reads makes the next fingerprint differ
  const g = generations();
  const legeres = await readLightParts(memoire);
  const tables: Record<string, unknown[]> = {};
  for (const m of MODULES) {
    const r = await readTable(m.table);
    if (!r.ok) throw new Error(r.message);
    tables[m.table] = r.enregistrements.filter((e) => e.est_formation !== true);
  }
  const json = JSON.stringify({
    app_nom: NOM_PRODUIT,
    app_version: VERSION_PUBLIQUE,
    identifiant_paquet: PACKAGE_ID,
    structure: legeres.structure,
    comptes: legeres.comptes,
    invitations: legeres.invitations,
    tables,
    tombstones: legeres.tombstones,
  });
  return { json, empreinte: g + '|' + JSON.stringify(legeres) };
}
