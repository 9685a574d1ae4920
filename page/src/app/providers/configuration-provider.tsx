// Holds the whole configuration while the page runs and publishes it in the shared contexts:
// each context gets its values with their setters, rebuilt only when one of its own values changes.

import { useMemo, useState, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import { useConfigurationSync } from '../../lib/configuration-sync';
import { createPageStore, type PageSetters, type PageStore, type PageValues } from '../../lib/page-store';
import { APP_STATE_VALUES, AppStateProvider } from '../../lib/state/app-state-context';
import { CARD_FORMAT_VALUES, CardFormatProvider } from '../../lib/state/card-format-context';
import { COLOURS_VALUES, ColoursProvider } from '../../lib/state/colours-context';
import type { StateSlice } from '../../lib/state/create-state-context';
import { FONTS_VALUES, FontsProvider } from '../../lib/state/fonts-context';
import { IMAGES_VALUES, ImagesProvider } from '../../lib/state/images-context';
import { KIOSK_IDENTITY_VALUES, KioskIdentityProvider } from '../../lib/state/kiosk-identity-context';
import { LEGAL_INFO_VALUES, LegalInfoProvider } from '../../lib/state/legal-info-context';
import { ORDERING_VALUES, OrderingProvider } from '../../lib/state/ordering-context';
import { RESTAURANT_VALUES, RestaurantProvider } from '../../lib/state/restaurant-context';
import { SaveActionsProvider } from '../../lib/state/save-actions-context';

function setterName(name: string): keyof PageSetters {
  return `set${name.charAt(0).toUpperCase()}${name.slice(1)}` as keyof PageSetters;
}

/** One context's object: the named values (a fixed list) with their setters. */
function useSlice<K extends keyof PageValues>(store: PageStore, setters: PageSetters, names: readonly K[]): StateSlice<K> {
  const values = useStore(
    store,
    useShallow((state) => Object.fromEntries(names.map((name) => [name, state[name]]))),
  );
  return useMemo(
    () => ({ ...values, ...Object.fromEntries(names.map((name) => [setterName(name), setters[setterName(name)]])) }) as StateSlice<K>,
    [values, setters, names],
  );
}

export function ConfigurationProvider({ children }: { children: ReactNode }) {
  const [store] = useState(createPageStore);
  const { save, closeSave, setters } = useConfigurationSync(store);
  const saveActions = useMemo(() => ({ save, closeSave }), [save, closeSave]);

  const kioskIdentity = useSlice(store, setters, KIOSK_IDENTITY_VALUES);
  const colours = useSlice(store, setters, COLOURS_VALUES);
  const fonts = useSlice(store, setters, FONTS_VALUES);
  const cardFormat = useSlice(store, setters, CARD_FORMAT_VALUES);
  const images = useSlice(store, setters, IMAGES_VALUES);
  const restaurant = useSlice(store, setters, RESTAURANT_VALUES);
  const legalInfo = useSlice(store, setters, LEGAL_INFO_VALUES);
  const ordering = useSlice(store, setters, ORDERING_VALUES);
  const appValues = useSlice(store, setters, APP_STATE_VALUES);
  const { idConfig, stateSave, error } = useStore(
    store,
    useShallow(({ idConfig, stateSave, error }) => ({ idConfig, stateSave, error })),
  );
  const appState = useMemo(() => ({ ...appValues, idConfig, stateSave, error }), [appValues, idConfig, stateSave, error]);

  return (
    <SaveActionsProvider value={saveActions}>
      <KioskIdentityProvider value={kioskIdentity}>
        <ColoursProvider value={colours}>
          <FontsProvider value={fonts}>
            <CardFormatProvider value={cardFormat}>
              <ImagesProvider value={images}>
                <RestaurantProvider value={restaurant}>
                  <LegalInfoProvider value={legalInfo}>
                    <OrderingProvider value={ordering}>
                      <AppStateProvider value={appState}>{children}</AppStateProvider>
                    </OrderingProvider>
                  </LegalInfoProvider>
                </RestaurantProvider>
              </ImagesProvider>
            </CardFormatProvider>
          </FontsProvider>
        </ColoursProvider>
      </KioskIdentityProvider>
    </SaveActionsProvider>
  );
}
