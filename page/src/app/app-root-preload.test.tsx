// The later screens' files are fetched once someone starts using the page, never before.

import { fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, fakeService } from '../test/fakes';
import { renderPage } from '../test/render-page';

const preloads = vi.hoisted(() => ({ count: 0 }));

vi.mock('./lazy-screen', () => ({
  lazyScreen: () => ({ Screen: () => null, preload: () => void preloads.count++ }),
}));

beforeEach(() => {
  preloads.count = 0;
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fakeService({ load: () => new Promise<Response>(() => {}) });
  fakeHost();
});

describe('loading the screens behind the prompt', () => {
  const firstUses: [string, (field: HTMLElement) => void][] = [
    ['a key', (field) => fireEvent.keyDown(field, { key: 'a' })],
    ['a touch or click', (field) => fireEvent.pointerDown(field)],
    ['text entered without a key', (field) => fireEvent.input(field, { target: { value: 'x' } })],
  ];
  for (const [name, use] of firstUses) {
    it(`starts at the first use of the page: ${name}, once`, async () => {
      const { unmount } = renderPage();
      const field = screen.getByLabelText('Veuillez rentrer votre mot de passe.');
      await new Promise((resolve) => setTimeout(resolve, 500));
      expect(preloads.count).toBe(0);
      use(field);
      expect(preloads.count).toBe(3);
      use(field);
      fireEvent.keyDown(field, { key: 'b' });
      expect(preloads.count).toBe(3);
      unmount();
    });
  }

  it('is not started by a page that goes away unused', () => {
    const { unmount } = renderPage();
    unmount();
    fireEvent.keyDown(window, { key: 'a' });
    expect(preloads.count).toBe(0);
  });
});
