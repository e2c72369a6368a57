import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { readReport } from '../sharing/host';
import type { Compte } from '../core/account';
import { TeamAccountsTable } from './TeamAccountsTable';

const compte = (identifiant: string): Compte => ({
  id: `u-${identifiant}`,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant.toUpperCase(),
  role: 'operateur',
  sel_hex: '',
  pin_hash_hex: '',
  actif: true,
  cree_le: '2026-01-01T00:00:00.000Z',
});

describe('refused sign-ins on the team screen', () => {
  it('shows, per account, the refused attempts of the last hour from the pull report', () => {
    const { refus } = readReport(JSON.stringify({ mutations: [], sessions: [], revision: 3, refus: { awa: 12, moussa: 1, x: 'n', y: -2 } }));
    expect(refus).toEqual({ awa: 12, moussa: 1 });
    render(<TeamAccountsTable comptes={[compte('Awa'), compte('moussa'), compte('fatou')]} refus={refus} inviter={() => {}} basculer={() => {}} occupe={false} />);
    const ligne = (id: string) => document.querySelector(`tr[data-identifiant="${id}"]`) as HTMLElement;
    expect(within(ligne('Awa')).getByTestId('refus-connexion').textContent).toBe('12 tentatives refusées dans la dernière heure');
    expect(within(ligne('moussa')).getByTestId('refus-connexion').textContent).toBe('1 tentative refusée dans la dernière heure');
    expect(within(ligne('fatou')).queryByTestId('refus-connexion')).toBeNull();
    expect(screen.getAllByTestId('refus-connexion')).toHaveLength(2);
  });

  it('a report without refusals (an older server) shows none', () => {
    expect(readReport('{"mutations":[],"revision":1}').refus).toEqual({});
  });
});
