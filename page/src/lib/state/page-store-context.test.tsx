import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { usePage } from './page-store-context';

describe('the page state hook', () => {
  it('throws when used outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    function Probe() {
      usePage('nomBorne');
      return null;
    }
    expect(() => render(<Probe />)).toThrow('usePage must be used inside ConfigurationProvider');
  });
});
