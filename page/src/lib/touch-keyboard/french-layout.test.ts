import { describe, expect, test } from 'vitest';
import { BACKSPACE, ENTER, HIDE, SHIFT, SPACE, frenchLayout, keyLabels, typedText } from './french-layout';

const keysOf = (rows: string[]) => rows.flatMap((row) => row.split(' '));

describe('the French keyboard layout', () => {
  const layout = frenchLayout({ enter: false });
  const typed = (name: 'default' | 'shift') => new Set(keysOf(layout[name]).map(typedText).filter((text) => text !== null));

  test.each([
    ['lower-case letters and accents', 'abcdefghijklmnopqrstuvwxyzéèêàùçôîëïâû', 'default'],
    ['capitals, accented ones too', 'ABCDEFGHIJKLMNOPQRSTUVWXYZÉÈÊÀÙÇÔÎËÏÂÛ', 'shift'],
    ['digits, in both', '0123456789', 'default'],
    ['digits, in both', '0123456789', 'shift'],
    ["the signs the settings take", "@.-_/:#,'()€ ", 'default'],
    ["the signs the settings take", "@.-_/:#,'()€ ", 'shift'],
  ] as const)('%s are one key each (%s)', (_what, characters, name) => {
    const keys = typed(name);
    for (const character of characters) expect(keys, character).toContain(character);
  });

  test('a French sentence with a price can be typed', () => {
    const everything = new Set([...typed('default'), ...typed('shift')]);
    for (const character of 'Crème brûlée à 5,50 €') expect(everything, character).toContain(character);
  });

  test('each layout has shift, backspace, space and the hide key, and no key twice but shift', () => {
    for (const rows of Object.values(layout)) {
      const keys = keysOf(rows);
      for (const key of [SHIFT, BACKSPACE, SPACE, HIDE]) expect(keys).toContain(key);
      expect(keys.filter((key) => key === SHIFT)).toHaveLength(2);
      const others = keys.filter((key) => key !== SHIFT);
      expect(new Set(others).size).toBe(others.length);
    }
  });

  test('enter is there only where it acts, and types a line break', () => {
    expect(keysOf(layout.default)).not.toContain(ENTER);
    expect(keysOf(frenchLayout({ enter: true }).default)).toContain(ENTER);
    expect(typedText(ENTER)).toBe('\n');
  });

  test('every function key has a label and types nothing but space', () => {
    const labels = keyLabels();
    for (const key of [SHIFT, BACKSPACE, SPACE, ENTER, HIDE]) expect(labels[key]).toMatch(/\S/);
    expect([SHIFT, BACKSPACE, HIDE].map(typedText)).toEqual([null, null, null]);
    expect(typedText(SPACE)).toBe(' ');
    expect(typedText('{')).toBe('{');
  });
});
