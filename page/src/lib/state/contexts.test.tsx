import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useAppState } from './app-state-context';
import { useCardFormat } from './card-format-context';
import { useColours } from './colours-context';
import { useFonts } from './fonts-context';
import { useImages } from './images-context';
import { useKioskIdentity } from './kiosk-identity-context';
import { useLegalInfo } from './legal-info-context';
import { useOrdering } from './ordering-context';
import { useRestaurant } from './restaurant-context';
import { useSaveActions } from './save-actions-context';
import { useTextsEditor } from './texts-editor-context';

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
