import { describe, expect, it } from 'vitest';
import { drawnColour } from './colour-value';

describe('drawnColour', () => {
  it.each([
    ['#c0392b', '#c0392b'],
    ['c0392b', '#c0392b'],
    ['ABC', '#ABC'],
    ['abcd', '#abcd'],
    ['aabbcc80', '#aabbcc80'],
    [' c0392b ', '#c0392b'],
    ['red', 'red'],
    ['rgb(1, 2, 3)', 'rgb(1, 2, 3)'],
    ['abcde', 'abcde'],
    ['', undefined],
    ['  ', undefined],
    [undefined, undefined],
    [null, undefined],
    [12, undefined],
  ])('draws %j as %j', (stored, drawn) => {
    expect(drawnColour(stored)).toBe(drawn);
  });
});
