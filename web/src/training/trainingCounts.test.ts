import { beforeEach, expect, it } from 'vitest';
import { MODULES } from '../core/catalogue';
import { freshDatabase } from '../core/dbTestUtil';
import { countByModule, upsert } from '../core/records';
import { countTrainingRecords } from './trainingCounts';

beforeEach(freshDatabase);

it('counts only training records, which the home counts leave out', async () => {
  await upsert('ventes_piscicoles', { numero_bon: 'OND-VT-1' }, 'awa', true);
  await upsert('ventes_piscicoles', { numero_bon: 'OND-VT-2' }, 'awa', true);
  await upsert('ventes_piscicoles', { numero_bon: 'OND-VT-3' }, 'awa');
  await upsert('caisse_piscicole', { numero_piece: 'C-1', est_exemple: true }, 'awa');
  await upsert('etangs_bassins', { code_bassin: 'E-1' }, 'awa', true);

  expect(await countTrainingRecords(MODULES)).toEqual({
    ok: true,
    message: '',
    comptes: { module1: 2, module2: 1, module3: 0, module4: 0, module5: 0 },
  });
  expect((await countByModule()).comptes).toEqual({ module1: 1, module2: 0, module3: 0, module4: 0, module5: 1 });
});
