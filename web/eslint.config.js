// The house rules that a linter can hold: layers point one way and no import cycle.
//
//   platform ← core ← logic of documents/security/sync/training ← ui ← screens ← workspace (the shell)
//
// In documents/, security/, sync/ and training/ a `.tsx` file draws (a screen or a part of one)
// and a `.ts` file is logic. Only the import graph is checked here; types and style are tsc's job.
import babelParser from '@babel/eslint-parser';
import importPlugin from 'eslint-plugin-import';

const DOMAINES = '{documents,security,sync,training,charts}';
const LOGIQUE = `./src/${DOMAINES}/**/*.ts`;
const ECRANS = `./src/${DOMAINES}/**/*.tsx`;
const sous = (dossier) => `./src/${dossier}/**`;
const AU_DESSUS_DU_COEUR = ['documents', 'security', 'sync', 'training', 'charts', 'ui', 'workspace'].map(sous);

const zone = (target, from, message) => ({ target, from, message });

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
    plugins: { import: importPlugin },
    settings: {
      'import/parsers': { '@babel/eslint-parser': ['.ts', '.tsx'] },
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.json'] } },
      'import/extensions': ['.ts', '.tsx'],
    },
    rules: {
      'import/no-cycle': ['error', { ignoreExternal: true }],
      'import/no-restricted-paths': [
        'error',
        {
          basePath: import.meta.dirname,
          zones: [
            zone(sous('platform'), [sous('core'), ...AU_DESSUS_DU_COEUR], 'platform/ is the bottom layer: it imports nothing of the application.'),
            zone(sous('core'), AU_DESSUS_DU_COEUR, 'core/ imports only platform/.'),
            zone(LOGIQUE, [sous('ui'), sous('workspace'), ECRANS], 'Logic (.ts) imports no screen, no ui/ and no workspace/.'),
            zone(sous('ui'), [sous('workspace'), ECRANS], 'ui/ imports no screen and no workspace/.'),
            zone(ECRANS, [sous('workspace')], 'Screens are drawn by the shell; they never import workspace/ (use ui/shellContext).'),
          ],
        },
      ],
    },
  },
  {
    files: ['src/platform/**', 'src/core/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ group: ['react', 'react-dom', 'react/*', 'react-dom/*'], message: 'core/ and platform/ never import React.' }] }],
    },
  },
];
