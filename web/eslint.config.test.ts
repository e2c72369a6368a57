// @vitest-environment node
// The lint rule is the proof that layers point one way: it must still fire on a wrong import.
import { ESLint } from 'eslint';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const web = dirname(fileURLToPath(import.meta.url));
const eslint = new ESLint({ cwd: web });

/** The rules that fire when `file` (an existing module: the cycle rule reads the graph from disk) holds `code`. */
async function problems(file: string, code: string): Promise<string[]> {
  const [r] = await eslint.lintText(code, { filePath: `${web}/${file}` });
  return r.messages.map((m) => m.ruleId ?? m.message);
}

describe('import rules', () => {
  it.each([
    ['platform imports core', 'src/platform/crypto.ts', "import { MODULES } from '../core/catalogue';"],
    ['core imports documents', 'src/core/dates.ts', "import { BOM } from '../documents/csvFormat';"],
    ['logic imports ui', 'src/security/credentials.ts', "import { Icon } from '../ui/Icon';"],
    ['logic imports a screen', 'src/training/helpContent.ts', "import { LoginScreen } from '../security/LoginScreen';"],
    ['logic imports the shell', 'src/documents/csvFormat.ts', "import { sessionReducer } from '../workspace/shell/session';"],
    ['ui imports a screen', 'src/ui/Icon.tsx', "import { HelpScreen } from '../training/HelpScreen';"],
    ['ui imports the shell', 'src/ui/shellContext.ts', "import { SCREENS } from '../workspace/navigation/screens';"],
    ['a screen imports the shell', 'src/security/LoginScreen.tsx', "import { App } from '../workspace/shell/App';"],
    ['ui imports a domain', 'src/ui/Brand.tsx', "import { readAccounts } from '../security/accounts';"],
    ['lib imports core', 'src/lib/qr/encoder.ts', "import { today } from '../../core/dates';"],
    ['a domain imports a later one', 'src/merge/table.ts', "import { CLE_JETON_WIFI } from '../collaborator/http';"],
    ['a screen imports a later domain', 'src/sharing/WifiOwnerPanel.tsx', "import { TeamScreen } from '../team/TeamScreen';"],
  ])('refuses: %s', async (_n, file, code) => {
    expect(await problems(file, code)).toContain('import/no-restricted-paths');
  }, 60_000);

  it.each([
    ['core imports platform', 'src/core/dates.ts', "import { uuidV4 } from '../platform/crypto';"],
    ['logic imports core and other logic', 'src/security/credentials.ts', "import { MODULES } from '../core/catalogue';\nimport { BOM } from '../documents/csvFormat';"],
    ['a screen imports ui and logic', 'src/security/LoginScreen.tsx', "import { Icon } from '../ui/Icon';\nimport { readAccounts } from './accounts';"],
    ['the shell imports a screen', 'src/workspace/shell/Frame.tsx', "import { HelpScreen } from '../../training/HelpScreen';"],
    ['a domain imports an earlier one', 'src/team/TeamScreen.tsx', "import { WifiOwnerPanel } from '../sharing/WifiOwnerPanel';\nimport { detecterModePage } from '../collaborator/mode';"],
    ['ui imports core', 'src/ui/shellContext.ts', "import type { Compte } from '../core/account';"],
  ])('allows: %s', async (_n, file, code) => {
    expect(await problems(file, code)).toEqual([]);
  }, 60_000);

  // Declared names are English: a French verb at the start is refused; keys and strings stay French.
  it.each([
    ['a function', 'export function lireComptes() {}'],
    ['a variable', 'const chargerStructure = () => 1;\nexport default chargerStructure;'],
    ['a type', 'export type CreerResultat = { ok: boolean };'],
    ['a parameter', 'export const f = (verifier: boolean) => verifier;'],
    ['a renamed key', 'export const f = ({ a: ecrire }: { a: number }) => ecrire;'],
  ])('refuses a French verb in %s', async (_n, code) => {
    expect(await problems('src/core/dates.ts', code)).toContain('local/english-names');
  }, 60_000);

  it('leaves keys, members and strings French', async () => {
    const code = [
      "export const shell = { ouvrir: () => 'ouvrir', lireTout: 1 };",
      'export const { ouvrir } = shell;',
      'export interface Props { enregistrer(): void; lireComptes: number }',
      "export const lirette = 'lire';",
    ].join('\n');
    expect(await problems('src/core/dates.ts', code)).toEqual([]);
  }, 60_000);

  it('keeps React out of core and platform', async () => {
    expect(await problems('src/core/dates.ts', "import { useState } from 'react';")).toContain('no-restricted-imports');
  }, 60_000);

  it('finds no cycle between the top folders of src/', async () => {
    // The zones above forbid each backward edge one by one; this reads the whole graph at once.
    const src = join(web, 'src');
    const edges = new Map<string, Set<string>>();
    const importPattern = /(?:from|import)\s*\(?\s*['"](\.\.?\/[^'"]+)['"]/g;
    for (const entry of await readdir(src, { recursive: true, withFileTypes: true })) {
      if (!entry.isFile() || !/\.tsx?$/.test(entry.name)) continue;
      const file = join(entry.parentPath, entry.name);
      const from = relative(src, file).split(sep)[0];
      for (const [, importPath] of (await readFile(file, 'utf8')).matchAll(importPattern)) {
        const to = relative(src, resolve(entry.parentPath, importPath)).split(sep)[0];
        if (to !== from && !to.startsWith('..')) (edges.get(from) ?? edges.set(from, new Set()).get(from)!).add(to);
      }
    }
    expect(edges.get('workspace')?.has('core')).toBe(true); // the scan does see imports
    const cycles: string[] = [];
    const state = new Map<string, 'open' | 'done'>();
    const visit = (folder: string, path: string[]) => {
      state.set(folder, 'open');
      for (const next of edges.get(folder) ?? []) {
        if (state.get(next) === 'open') cycles.push([...path, folder, next].join(' → '));
        else if (!state.has(next)) visit(next, [...path, folder]);
      }
      state.set(folder, 'done');
    };
    for (const folder of edges.keys()) if (!state.has(folder)) visit(folder, []);
    expect(cycles).toEqual([]);
  });

  it('refuses a cycle', async () => {
    // The cycle rule reads the graph from disk: two files that import each other, under the same config.
    const dossier = await mkdtemp(join(tmpdir(), 'veldra-lint-'));
    try {
      await mkdir(join(dossier, 'src'));
      await writeFile(join(dossier, 'src', 'a.ts'), "import { b } from './b';\nexport const a = () => b;\n");
      await writeFile(join(dossier, 'src', 'b.ts'), "import { a } from './a';\nexport const b = () => a;\n");
      const lint = new ESLint({ cwd: dossier, overrideConfigFile: join(web, 'eslint.config.js') });
      const [r] = await lint.lintFiles([join(dossier, 'src', 'a.ts')]);
      expect(r.messages.map((m) => m.ruleId)).toContain('import/no-cycle');
    } finally {
      await rm(dossier, { recursive: true, force: true });
    }
  }, 60_000);
});
