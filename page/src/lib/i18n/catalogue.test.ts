import { describe, expect, it } from 'vitest';
import i18n from './index';
import fr from './fr.json';
import { t as firstScreenText } from './first-screen';

// Every literal key the page's code asks for, read from the sources themselves.
const sources = import.meta.glob(['/src/**/*.tsx', '!/src/**/*.test.tsx'], { query: '?raw', import: 'default', eager: true }) as Record<string, string>;

describe('message catalogue', () => {
  it('holds every key the page uses', () => {
    const used = new Set<string>();
    for (const text of Object.values(sources)) {
      for (const match of text.matchAll(/\bt\('([a-z0-9.]+)'/g)) used.add(match[1]);
    }
    expect(used.size).toBeGreaterThan(15);
    const missing = [...used].filter((key) => !i18n.exists(key));
    expect(missing).toEqual([]);
  });

  it('fills the first-connection profile in as it came', () => {
    expect(i18n.t('popup.firstconnection.reussi', { profil: '<i>A & B</i> {{x}} $t(popup.ok)' })).toBe(
      "L'application a pu se connecter au terminal bancaire avec ce profil : <i>A & B</i> {{x}} $t(popup.ok). Voulez-vous le conserver ?",
    );
  });

  it('answers a missing key with the key itself', () => {
    expect(i18n.t('traduction.inconnu.titre')).toBe('traduction.inconnu.titre');
  });

  it('gives the first screen the same texts as the translation library, for every key', () => {
    const keys: string[] = [];
    const walk = (node: object, prefix: string) => {
      for (const [name, value] of Object.entries(node)) {
        if (typeof value === 'string') keys.push(prefix + name);
        else walk(value as object, `${prefix}${name}.`);
      }
    };
    walk(fr, '');
    expect(keys.length).toBeGreaterThan(100);
    const values = { profil: '<i>A & B</i> {{x}} $t(popup.ok)' };
    for (const key of [...keys, 'popup.inconnu']) expect([key, firstScreenText(key, values)]).toEqual([key, i18n.t(key, values)]);
  });
});
