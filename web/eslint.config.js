// The house rules that a linter can hold: layers point one way, no import cycle, hooks used as React
// requires, names we declare in English.
//
//   platform, lib ← core ← domain logic ← ui ← domain screens ← workspace (the shell)
//
// The domains, lowest first; each imports only the domains before it (and itself):
//
//   documents ← security ← merge ← packages ← backup ← sharing ← collaborator ← team ← training ← charts
//
// In a domain a `.tsx` file draws (a screen or a part of one) and a `.ts` file is logic: logic imports
// no screen, no ui/ and no workspace/. ui/ imports no domain. Only the import graph is checked here;
// types and style are tsc's job.
import babelParser from '@babel/eslint-parser';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';
import englishNames from './eslint-rules/english-names.js';

export const DOMAINS = ['documents', 'security', 'merge', 'packages', 'backup', 'sharing', 'collaborator', 'team', 'training', 'charts'];
const under = (folder) => `./src/${folder}/**`;
const inDomains = (pattern) => `./src/{${DOMAINS.join(',')}}/**/${pattern}`;
const LOGIC = inDomains('*.ts');
const SCREENS = inDomains('*.tsx');
const ABOVE_CORE = [...DOMAINS, 'ui', 'workspace'].map(under);

const zone = (target, from, message) => ({ target, from, message });

/** Each domain is refused the domains written after it. */
const domainOrder = DOMAINS.slice(0, -1).map((domain, i) =>
  zone(under(domain), DOMAINS.slice(i + 1).map(under), `${domain}/ imports only the domains before it: ${DOMAINS.slice(0, i).join(', ') || 'none'}.`),
);

export default [
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: {
      parser: babelParser,
      parserOptions: {
        requireConfigFile: false,
        babelOptions: { babelrc: false, configFile: false, presets: ['@babel/preset-typescript'] },
      },
    },
    plugins: { import: importPlugin, 'react-hooks': reactHooks, local: { rules: { 'english-names': englishNames } } },
    settings: {
      'import/parsers': { '@babel/eslint-parser': ['.ts', '.tsx'] },
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.json'] } },
      'import/extensions': ['.ts', '.tsx'],
    },
    rules: {
      // Hooks called in a fixed order, and every effect, memo and callback told what it reads.
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // Names we declare are English (eslint-rules/english-names.js).
      'local/english-names': 'error',
      'import/no-cycle': ['error', { ignoreExternal: true }],
      'import/no-restricted-paths': [
        'error',
        {
          basePath: import.meta.dirname,
          zones: [
            zone(under('lib'), [under('platform'), under('core'), ...ABOVE_CORE], 'lib/ holds small self-contained libraries: it imports nothing of the application.'),
            zone(under('platform'), [under('core'), ...ABOVE_CORE], 'platform/ is the bottom layer: it imports nothing of the application.'),
            zone(under('core'), ABOVE_CORE, 'core/ imports only platform/ and lib/.'),
            zone(LOGIC, [under('ui'), under('workspace'), SCREENS], 'Logic (.ts) imports no screen, no ui/ and no workspace/.'),
            zone(under('ui'), [under('workspace'), ...DOMAINS.map(under)], 'ui/ imports no domain and no workspace/.'),
            zone(SCREENS, [under('workspace')], 'Screens are drawn by the shell; they never import workspace/ (use ui/shellContext).'),
            ...domainOrder,
          ],
        },
      ],
    },
  },
  {
    files: ['src/platform/**', 'src/core/**', 'src/lib/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ group: ['react', 'react-dom', 'react/*', 'react-dom/*'], message: 'core/, lib/ and platform/ never import React.' }] }],
    },
  },
];
