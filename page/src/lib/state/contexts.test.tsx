import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useAppState, useCardFormat, useColours, useFonts, useImages, useKioskIdentity, useLegalInfo, useOrdering, useRestaurant, useSaveActions, useTextsEditor } from './page-hooks';

describe('shared state hooks', () => {
  it('each throws when used outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const hooks = [useAppState, useCardFormat, useColours, useFonts, useImages, useKioskIdentity, useLegalInfo, useOrdering, useRestaurant, useSaveActions, useTextsEditor];
    for (const hook of hooks) {
      function Probe() {
        hook();
        return null;
      }
      expect(() => render(<Probe />), hook.name).toThrow(`${hook.name} must be used inside`);
    }
  });
});
