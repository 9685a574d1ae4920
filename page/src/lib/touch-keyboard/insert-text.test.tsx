import { useState } from 'react';
import { act, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import { deleteBackward, insertText } from './insert-text';

// A controlled field as the settings draw them: what it shows is what React holds.
function Controlled({ seen }: { seen: string[] }) {
  const [text, setText] = useState('');
  return (
    <input
      aria-label="champ"
      value={text}
      onChange={(event) => {
        seen.push(event.target.value);
        setText(event.target.value);
      }}
    />
  );
}

function field(seen: string[]) {
  render(<Controlled seen={seen} />);
  const input = screen.getByLabelText<HTMLInputElement>('champ');
  input.focus();
  return input;
}

test('each key reaches a controlled field as a change, at the caret', () => {
  const seen: string[] = [];
  const input = field(seen);
  act(() => {
    for (const key of ['C', 'r', 'è', 'm', 'e']) insertText(input, key);
  });
  expect(seen).toEqual(['C', 'Cr', 'Crè', 'Crèm', 'Crème']);
  act(() => {
    input.setSelectionRange(1, 1);
    insertText(input, 'h');
  });
  expect(input.value).toBe('Chrème');
  expect([input.selectionStart, input.selectionEnd]).toEqual([2, 2]);
});

test('a key replaces the selection; backspace erases it, else the whole character before the caret', () => {
  const seen: string[] = [];
  const input = field(seen);
  act(() => insertText(input, 'prix 5,50 €😀'));
  act(() => deleteBackward(input));
  expect(input.value).toBe('prix 5,50 €');
  act(() => deleteBackward(input));
  expect(input.value).toBe('prix 5,50 ');
  act(() => {
    input.setSelectionRange(0, 4);
    insertText(input, 'Total');
  });
  expect(input.value).toBe('Total 5,50 ');
  act(() => {
    input.setSelectionRange(6, 10);
    deleteBackward(input);
  });
  expect(input.value).toBe('Total  ');
  expect(input.selectionStart).toBe(6);
  act(() => {
    input.setSelectionRange(0, 0);
    deleteBackward(input);
  });
  expect(input.value).toBe('Total  ');
  expect(seen.at(-1)).toBe('Total  ');
});
