import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { usePage, usePageStore } from './page-store-context';

describe('the page state hooks', () => {
  it('throw outside their provider, naming the hook that found no store', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const hooks: [string, () => unknown][] = [
      ['usePage', () => usePage('nomBorne')],
      ['usePageStore', () => usePageStore()],
    ];
    for (const [name, hook] of hooks) {
      function Probe() {
        hook();
        return null;
      }
      expect(() => render(<Probe />), name).toThrow('usePageStore must be used inside ConfigurationProvider');
    }
  });
});
