// The module workspace on a collaborator's page: the owner's copy listed, writes sent as mutations.
import { act, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { collaboratorRecords } from '../../collaborator/recordSource';
import { readTable } from '../../core/records';
import type { Mutation } from '../../core/writeRecords';
import { fakeShell, mount, resetModuleTests } from './testModuleShell';

beforeEach(resetModuleTests);

describe('module workspace over a collaborator copy', () => {
  it('in collaborator mode lists the snapshot and sends writes as mutations', async () => {
    const user = userEvent.setup();
    const sent: Mutation[] = [];
    const snapshot = {
      clients_partenaires: [
        { id: 'a', code_contact: 'CLI-1', nom_complet: 'Awa', categorie_contact: 'Hôtel & Supermarché', statut: 'Client régulier', modifie_le: '2026-01-01T00:00:00.000Z', version_enregistrement: 3 },
        { id: 'f', code_contact: 'CLI-F', nom_complet: 'Fictif', est_formation: true, modifie_le: '2026-01-02T00:00:00.000Z' },
      ],
    };
    const source = collaboratorRecords({
      tables: () => snapshot,
      subscribe: () => () => {},
      send: async (m) => {
        sent.push(m);
        return { ok: false, conflit: true };
      },
    });
    mount('module4', fakeShell('operateur', { modeCollaborateur: true }), source);
    const table = await screen.findByTestId('liste-module4');
    expect(within(table).getAllByRole('row')).toHaveLength(2);
    await user.click(within(table).getByTestId('modifier-ligne-module4'));
    await user.type(screen.getByTestId('champ-telephone'), '+242 06 000 00 00');
    await user.type(screen.getByTestId('champ-zone_marche'), 'Ouenzé');
    await user.click(screen.getByTestId('bouton-enregistrer'));
    expect(await screen.findByText('Conflit détecté : choisissez la version dans la fenêtre de résolution.')).toBeTruthy();
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({ type: 'upsert', table: 'clients_partenaires', base_version: 3, record: { id: 'a', version_enregistrement: 4, zone_marche: 'Ouenzé' } });
    // a conflict returns to the list and leaves the choice to the conflict dialog
    expect(screen.getByTestId('liste-module4')).toBeTruthy();
    expect((await readTable('clients_partenaires')).enregistrements).toHaveLength(0);
  });

  it('in collaborator mode the list keeps a record whose copy arrived while the write was answered', async () => {
    const user = userEvent.setup();
    const shell = fakeShell('operateur', { modeCollaborateur: true });
    // The session's copy: published to its readers when replaced.
    let tables: Record<string, Record<string, unknown>[]> = { caisse_piscicole: [] };
    const readers = new Set<() => void>();
    const setTables = (t: typeof tables) => {
      tables = t;
      readers.forEach((f) => f());
    };
    const source = collaboratorRecords({
      tables: () => tables,
      subscribe: (f) => {
        readers.add(f);
        return () => readers.delete(f);
      },
      send: async (m) => {
        const record = m.type === 'upsert' ? m.record : {};
        // the session publishes its copy before the sender answers, as it does offline
        act(() => setTables({ caisse_piscicole: [record] }));
        return { ok: true, horsLigne: true, record, message: 'Hors ligne' };
      },
    });
    mount('module5', shell, source);
    await user.click(await screen.findByTestId('ajouter-module5'));
    await user.type(screen.getByTestId('champ-libelle_operation'), 'Vente vidange');
    await user.type(screen.getByTestId('champ-montant_entree'), '1000');
    await user.type(screen.getByTestId('champ-montant_sortie'), '0');
    await user.click(screen.getByTestId('bouton-enregistrer'));
    expect(await screen.findByText('Hors ligne')).toBeTruthy();
    const rows = screen.getByTestId('liste-module5').querySelectorAll('tbody tr[data-ligne]');
    expect([...rows].map((r) => r.textContent)).toEqual([expect.stringContaining('Vente vidange')]);
  });
});
