import { act, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { generateExamples } from '../../core/examples';
import { readTable, upsert } from '../../core/records';
import { fakeShell, mount, resetModuleTests } from './testModuleShell';

beforeEach(resetModuleTests);

const M1 = 'module1';

describe('module workspace', () => {
  it('shows the examples with their header, indicators and table', async () => {
    await generateExamples('awa');
    mount(M1, fakeShell('proprietaire'));
    const table = await screen.findByTestId('liste-module1');
    expect(screen.getByText('3 éléments (exemples)')).toBeTruthy();
    expect(screen.getByText('538 000 FCFA')).toBeTruthy();
    expect(within(table).getAllByText('EXEMPLE')).toHaveLength(3);
    // default sort: date_vente descending
    const firsts = within(table).getAllByRole('row').slice(1).map((r) => r.querySelectorAll('td')[1].textContent);
    expect(firsts).toEqual(['EXEMPLEOND-VT-001', 'EXEMPLEOND-VT-002', 'EXEMPLEOND-VT-003']);
    expect(within(table).getByRole('button', { name: 'Date pêche / vente [Z-A]' })).toBeTruthy();
  });

  it('refuses to save a sale without client, then saves and clears the draft', async () => {
    const user = userEvent.setup();
    const shell = fakeShell('operateur');
    mount(M1, shell);
    await user.click(await screen.findByTestId('ajouter-module1'));
    await user.type(screen.getByTestId('champ-quantite'), '10');
    await user.type(screen.getByTestId('champ-prix_unitaire'), '2500');
    // a minus typed into an empty box vanishes; in front of digits it makes the number negative
    await user.type(screen.getByTestId('champ-montant_verse'), '-5{Home}-');
    expect(JSON.parse(localStorage.getItem('veldra-draft-module1-op')!)).toMatchObject({ quantite: 10, prix_unitaire: 2500 });
    expect((screen.getByTestId('champ-montant_total') as HTMLInputElement).value).toBe('25 000 FCFA');
    await user.click(screen.getByTestId('bouton-enregistrer'));
    expect(screen.getByTestId('erreur-nom_client').textContent).toBe('Le champ « Client / Mareyeuse » est obligatoire.');
    expect(screen.getByTestId('erreur-montant_verse').textContent).toBe('Le champ « Montant reçu » ne peut pas être négatif.');
    expect((await readTable('ventes_piscicoles')).enregistrements).toHaveLength(0);
    expect(shell.dirty.at(-1)).toBe(true);

    await user.type(screen.getByTestId('champ-nom_client'), 'Maman Awa');
    await user.clear(screen.getByTestId('champ-montant_verse'));
    await user.type(screen.getByTestId('champ-montant_verse'), '5000');
    await user.click(screen.getByTestId('bouton-enregistrer'));
    expect((await screen.findByTestId('message-info-module')).textContent).toContain('Enregistrement créé avec succès.');
    const stored = (await readTable('ventes_piscicoles')).enregistrements;
    expect(stored).toHaveLength(1);
    expect(stored[0]).toMatchObject({ nom_client: 'Maman Awa', montant_total: 25000, reste_a_payer: 20000, est_exemple: false, est_formation: false });
    expect(localStorage.getItem('veldra-draft-module1-op')).toBeNull();
    expect(shell.recounts).toBe(1);
    expect(shell.dirty.at(-1)).toBe(false);
  });

  it('restores a draft in a new form and asks before leaving a dirty form', async () => {
    const user = userEvent.setup();
    localStorage.setItem('veldra-draft-module4-op', JSON.stringify({ nom_complet: 'Écloserie Djoumouna', code_contact: '' }));
    const shell = fakeShell('gestionnaire');
    mount('module4', shell);
    await user.click(await screen.findByRole('button', { name: 'Créer le premier élément' }));
    expect((screen.getByTestId('champ-nom_complet') as HTMLInputElement).value).toBe('Écloserie Djoumouna');
    expect((screen.getByTestId('champ-code_contact') as HTMLInputElement).value).toMatch(/^CLI-OND-\d{4}$/);
    await user.type(screen.getByTestId('champ-zone_marche'), 'Poto');
    act(() => {
      expect(shell.back()).toBe(true);
    });
    expect(screen.getByTestId('modal-protection-saisie')).toBeTruthy();
    act(() => {
      shell.back();
    });
    expect(screen.queryByTestId('modal-protection-saisie')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Annuler' }));
    await user.click(screen.getByTestId('btn-abandonner-saisie'));
    expect(await screen.findByText('Aucun élément enregistré dans Carnet mareyeuses, braiseurs, écloseries et provenderies.')).toBeTruthy();
    expect(JSON.parse(localStorage.getItem('veldra-draft-module4-op')!).zone_marche).toBe('Poto');
    act(() => {
      expect(shell.back()).toBe(false);
    });
  });

  it('edits from the record view and deletes with confirmation', async () => {
    const user = userEvent.setup();
    await generateExamples('awa');
    const shell = fakeShell('proprietaire');
    mount('module5', shell);
    const table = await screen.findByTestId('liste-module5');
    await user.click(within(table).getAllByRole('button', { name: 'Ouvrir' })[0]);
    const fiche = screen.getByTestId('fiche-module5');
    expect(within(fiche).getByText('Fiche Opération ferme — CAI-OND-501')).toBeTruthy();
    expect(within(fiche).getByText('488 000 FCFA')).toBeTruthy();
    await user.click(screen.getByTestId('modifier-fiche-module5'));
    const box = screen.getByTestId('champ-montant_sortie') as HTMLInputElement;
    await user.clear(box);
    await user.type(box, '1000');
    await user.click(screen.getByTestId('bouton-enregistrer'));
    expect((await screen.findByTestId('message-info-module')).textContent).toContain('Modifications enregistrées.');
    const edited = (await readTable('caisse_piscicole')).enregistrements.find((r) => r.id === 'ex-module5-1')!;
    expect(edited).toMatchObject({ montant_sortie: 1000, version_enregistrement: 2, est_exemple: false });

    const rows = within(await screen.findByTestId('liste-module5')).getAllByRole('checkbox');
    await user.click(rows[1]);
    await user.click(rows[2]);
    await user.click(screen.getByRole('button', { name: 'Supprimer (2)' }));
    expect(screen.getByRole('dialog', { name: 'Confirmer la suppression' }).textContent).toContain('2 élément(s) sélectionné(s)');
    await user.click(screen.getByTestId('confirmer-suppression'));
    expect((await screen.findByText('2 élément(s) supprimé(s) définitivement.'))).toBeTruthy();
    expect((await readTable('caisse_piscicole')).enregistrements).toHaveLength(1);
    expect(screen.queryByRole('button', { name: /^Supprimer \(/ })).toBeNull();
  });

  it.each([
    ['lecteur', { add: false, edit: false, del: false, ro: true }],
    ['operateur', { add: true, edit: true, del: false, ro: false }],
    ['gestionnaire', { add: true, edit: true, del: true, ro: false }],
  ])('%s sees only what the role allows', async (role, can) => {
    const user = userEvent.setup();
    await generateExamples('awa');
    mount('module2', fakeShell(role));
    const table = await screen.findByTestId('liste-module2');
    expect(!!screen.queryByTestId('ajouter-module2')).toBe(can.add);
    expect(within(table).queryAllByTestId('modifier-ligne-module2').length > 0).toBe(can.edit);
    expect(screen.getByText(/3 éléments/).textContent?.endsWith(' · Lecture seule')).toBe(can.ro);
    await user.click(within(table).getAllByRole('checkbox')[1]);
    expect(!!screen.queryByRole('button', { name: 'Supprimer (1)' })).toBe(can.del);
    await user.click(within(table).getAllByRole('button', { name: 'Ouvrir' })[0]);
    expect(!!screen.queryByTestId('modifier-fiche-module2')).toBe(can.edit);
    expect(!!screen.queryByTestId('supprimer-fiche-module2')).toBe(can.del);
  });

  it('lists only training records in training mode and writes them as such', async () => {
    const user = userEvent.setup();
    await upsert('etangs_bassins', { code_bassin: 'REEL' }, 'awa', false);
    await upsert('etangs_bassins', { code_bassin: 'FICTIF' }, 'awa', true);
    mount('module2', fakeShell('proprietaire', { modeFormation: true }));
    const table = await screen.findByTestId('liste-module2');
    expect(within(table).getByText('FICTIF')).toBeTruthy();
    expect(within(table).queryByText('REEL')).toBeNull();
    await user.click(screen.getByTestId('ajouter-module2'));
    expect(screen.queryByRole('button', { name: "S'entraîner sur ce formulaire" })).toBeNull();
    await user.type(screen.getByTestId('champ-designation'), 'Étang test');
    expect(localStorage.getItem('veldra-draft-module2-form')).toContain('Étang test');
    expect(localStorage.getItem('veldra-draft-module2-op')).toBeNull();
  });

  it('searches, filters and clears the filters', async () => {
    const user = userEvent.setup();
    await generateExamples('awa');
    mount(M1, fakeShell('proprietaire'));
    await screen.findByTestId('liste-module1');
    await user.type(screen.getByTestId('recherche-module1'), 'SOLDÉ');
    expect(screen.getByText('2 éléments (exemples)')).toBeTruthy();
    await user.selectOptions(screen.getByTestId('filtre-module1'), 'Livré / Solde dû');
    expect(screen.getByText('1 élément (exemples)')).toBeTruthy();
    await user.selectOptions(screen.getByTestId('filtre-module1'), 'Commandé / Pêche prévue');
    await user.click(screen.getByRole('button', { name: 'Effacer les filtres' }));
    expect(screen.getByText('3 éléments (exemples)')).toBeTruthy();
  });

  it('shows the phone list with three columns and the totals footer', async () => {
    await generateExamples('awa');
    mount(M1, fakeShell('proprietaire', { modeTelephone: true, classeLargeur: 'telephone' }));
    const table = await screen.findByTestId('liste-module1');
    const headers = within(table).getAllByRole('columnheader').map((h) => h.textContent);
    expect(headers).toEqual(['', 'Réf.', 'Date ▼', 'Total facture', 'Actions']);
    const foot = screen.getByTestId('ligne-totaux-module1');
    expect(foot.textContent).toContain('Total (3)');
    expect(foot.textContent).toContain('538 000 FCFA');
  });

  it('sorts on a header click, flips on a second one and keeps the choice per module', async () => {
    const user = userEvent.setup();
    await generateExamples('awa');
    const view = mount('module3', fakeShell('proprietaire'));
    const table = await screen.findByTestId('liste-module3');
    await user.click(within(table).getByRole('button', { name: 'Prix achat unit.' }));
    const col = () => within(screen.getByTestId('liste-module3')).getAllByRole('row').slice(1).map((r) => r.querySelectorAll('td')[5].textContent);
    expect(col()).toEqual(['7 500 FCFA', '15 500 FCFA', '18 500 FCFA']);
    await user.click(within(table).getByRole('button', { name: 'Prix achat unit. [A-Z]' }));
    expect(col()).toEqual(['18 500 FCFA', '15 500 FCFA', '7 500 FCFA']);
    view.unmount();
    mount('module3', fakeShell('proprietaire'));
    await screen.findByTestId('liste-module3');
    expect(col()).toEqual(['18 500 FCFA', '15 500 FCFA', '7 500 FCFA']);
  });

  it('reopening after a write made elsewhere lists the written record at once', async () => {
    await generateExamples('awa');
    const first = mount('module3', fakeShell('proprietaire'));
    await screen.findByTestId('liste-module3');
    first.unmount();
    await upsert('stocks_piscicoles', { code_intrant: 'ALI-NEUF', designation: 'Filet senne 20 m' }, 'awa', false);
    mount('module3', fakeShell('proprietaire'));
    // the first list drawn is already the current one, never the older copy
    const rows = (await screen.findByTestId('liste-module3')).querySelectorAll('tbody tr[data-ligne]');
    expect([...rows].map((r) => r.textContent)).toEqual(expect.arrayContaining([expect.stringContaining('ALI-NEUF')]));
    expect(rows).toHaveLength(4);
  });

  it('switches alignment on, aligns a column and counts the adjustment', async () => {
    const user = userEvent.setup();
    await generateExamples('awa');
    mount('module2', fakeShell('proprietaire'));
    await screen.findByTestId('liste-module2');
    await user.click(screen.getByTestId('alignement-cellules-module2'));
    expect(screen.getByTestId('align-cible-label').textContent).toBe('Ligne 1 · Code étang / bassin');
    await user.click(screen.getByTestId('align-portee-colonne'));
    await user.click(screen.getByTestId('align-h-right'));
    expect(screen.getByTestId('alignement-cellules-module2').textContent).toBe('Alignement (1)');
    const cells = within(screen.getByTestId('liste-module2')).getAllByRole('row').slice(1).map((r) => (r.querySelectorAll('td')[1] as HTMLElement).style.textAlign);
    expect(cells).toEqual(['right', 'right', 'right']);
    expect(JSON.parse(localStorage.getItem('veldra-table-align-v1')!).module2.colonnes).toEqual({ code_bassin: { h: 'right' } });
    await user.click(screen.getByTestId('align-reset'));
    expect(screen.getByTestId('alignement-cellules-module2').textContent).toBe('Alignement');
  });
});
