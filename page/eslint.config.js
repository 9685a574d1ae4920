// The page's house rules as lint rules: TypeScript, the rules of hooks, the layout's import
// boundaries (a feature never imports another feature or app/; lib/ and components/ import nothing
// above them) and no import cycles.
import { readdirSync } from 'node:fs';
import { defineConfig } from 'eslint/config';
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import globals from 'globals';

const features = readdirSync(new URL('./src/features', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const boundaries = [
  ...features.map((feature) => ({
    target: `./src/features/${feature}`,
    from: './src/features',
    except: [`./${feature}`],
    message: 'A feature never imports another feature: move what both need to lib/ or components/.',
  })),
  ...['lib', 'components'].flatMap((shared) =>
    ['features', 'app'].map((above) => ({
      target: `./src/${shared}`,
      from: `./src/${above}`,
      message: `${shared}/ is shared: it imports nothing from ${above}/.`,
    })),
  ),
  { target: './src/lib', from: './src/components', message: 'lib/ imports nothing from components/.' },
];
// Tests of a feature may render it inside the page's real providers.
const appBoundary = { target: './src/features', from: './src/app', message: 'app/ composes the features, never the other way round.' };

export default defineConfig(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'import-x': importX },
    settings: {
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js', '.json'] })],
      // no-cycle follows imports only into files it can parse.
      'import-x/extensions': ['.ts', '.tsx', '.js'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
    },
    rules: {
      'import-x/no-restricted-paths': ['error', { zones: [...boundaries, appBoundary] }],
      'import-x/no-cycle': 'error',
      // Unused names starting with "_" are deliberate (rest-destructuring to leave a key out).
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['src/**/*.test.{ts,tsx}'],
    rules: {
      'import-x/no-restricted-paths': ['error', { zones: boundaries }],
      // A probe component handing a hook's value to the test is the point of the probe.
      'react-hooks/globals': 'off',
    },
  },
  {
    files: ['*.{js,ts}'],
    languageOptions: { globals: globals.node },
  },
);
