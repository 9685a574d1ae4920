// Holds the whole configuration while the page runs: reads the record once at start, asks the
// native side for the images it names, publishes every value in the shared contexts, and sends
// the whole record each time a save is requested.

import { useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type SetStateAction } from 'react';
import { callCommand } from '../../lib/call-command';
import { getConfiguration, putConfiguration } from '../../lib/config-service';
import {
  buildSaveBody,
  INITIAL_RECORD_VALUES,
  readRecord,
  type RecordValues,
} from '../../lib/configuration-record';
import type { SaveState } from '../../lib/progress-states';
import { readSaveAnswer } from '../../lib/save-answer';
import { AppStateProvider } from '../../lib/state/app-state-context';
import { CardFormatProvider } from '../../lib/state/card-format-context';
import { ColoursProvider } from '../../lib/state/colours-context';
import { FontsProvider } from '../../lib/state/fonts-context';
import { ImagesProvider } from '../../lib/state/images-context';
import { KioskIdentityProvider } from '../../lib/state/kiosk-identity-context';
import { LegalInfoProvider } from '../../lib/state/legal-info-context';
import { OrderingProvider } from '../../lib/state/ordering-context';
import { RestaurantProvider } from '../../lib/state/restaurant-context';

interface PageValues extends RecordValues {
  logo64b: string;
  carrousel64b: string[];
  bandeau64b: string[];
  loading: boolean;
  validatePassword: boolean;
}

type Setters = { [K in keyof PageValues as `set${Capitalize<K>}`]-?: (action: SetStateAction<PageValues[K]>) => void };

const INITIAL_VALUES: PageValues = {
  ...INITIAL_RECORD_VALUES,
  logo64b: '',
  carrousel64b: [],
  bandeau64b: [],
  loading: false,
  validatePassword: false,
};

function capitalized(name: string): string {
  return name.charAt(0).toUpperCase() + name.slice(1);
}

function isTextList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((item) => typeof item === 'string');
}

function logImageFailure(failure: unknown) {
  console.error('Error processing image:', failure);
}

/** Reads one image command's answer into a page value, checking its shape first. */
function readImages<T>(call: Promise<unknown>, accept: (value: unknown) => value is T, store: (value: T) => void) {
  call.then(
    (value) => (accept(value) ? store(value) : logImageFailure(`unexpected answer ${JSON.stringify(value)}`)),
    logImageFailure,
  );
}

type Slice<K extends keyof PageValues> = { [P in K]: PageValues[P] } & { [P in K as `set${Capitalize<P>}`]: Setters[`set${Capitalize<P>}`] };

/** One context's object: the named values with their setters, rebuilt only when one of them changes. */
function useSlice<K extends keyof PageValues>(values: PageValues, setters: Setters, names: readonly K[]): Slice<K> {
  const current = names.map((name) => values[name]);
  return useMemo(
    () => {
      const slice: Record<string, unknown> = {};
      names.forEach((name, index) => {
        slice[name] = current[index];
        slice[`set${capitalized(name)}`] = setters[`set${capitalized(name)}` as keyof Setters];
      });
      return slice as Slice<K>;
    },
    // The names are fixed per call site, so the list keeps its length.
    // eslint-disable-next-line react-hooks/use-memo, react-hooks/exhaustive-deps
    [setters, ...current],
  );
}

export function ConfigurationProvider({ children }: { children: ReactNode }) {
  const [values, setValues] = useState<PageValues>(INITIAL_VALUES);
  const [idConfig, setIdConfig] = useState('');
  const [stateSave, setStateSave] = useState<SaveState>('EN_COURS');
  const [error, setError] = useState('');

  // One stable setter per value, named after it.
  const setters = useMemo(() => {
    const made: Record<string, unknown> = {};
    for (const name of Object.keys(INITIAL_VALUES) as (keyof PageValues)[]) {
      made[`set${capitalized(name)}`] = (action: SetStateAction<unknown>) =>
        setValues((current) => {
          const next = typeof action === 'function' ? (action as (old: unknown) => unknown)(current[name]) : action;
          return Object.is(next, current[name]) ? current : { ...current, [name]: next };
        });
    }
    return made as Setters;
  }, []);

  // Start-up load: once, even if the effect is run twice.
  const loadStarted = useRef(false);
  useEffect(() => {
    if (loadStarted.current) return;
    loadStarted.current = true;
    getConfiguration()
      .then((record) => {
        const loaded = readRecord(record);
        if (loaded.problems.length > 0) console.warn('Configuration: values ignored:', loaded.problems.join('; '));
        setIdConfig(loaded.idConfig);
        setValues((current) => {
          const next: PageValues = { ...current };
          for (const name of Object.keys(INITIAL_RECORD_VALUES) as (keyof RecordValues)[]) {
            (next as unknown as Record<string, unknown>)[name] = loaded.values[name];
          }
          return next;
        });
        const { carrousel, bandeau, logo } = loaded.values;
        readImages(callCommand('get_carrousel', { images: carrousel }), isTextList, setters.setCarrousel64b);
        readImages(callCommand('get_carrousel', { images: bandeau }), isTextList, setters.setBandeau64b);
        readImages(callCommand('get_logo', { logo }), (v): v is string => typeof v === 'string', setters.setLogo64b);
      })
      .catch((failure) => console.error(failure));
  }, [setters]);

  // Each change of `loading` from false to true sends one save; only the latest answer counts.
  const latest = useRef({ values, idConfig });
  useLayoutEffect(() => {
    latest.current = { values, idConfig };
  });
  const previousLoading = useRef(false);
  const saveRound = useRef(0);
  useEffect(() => {
    const started = values.loading && !previousLoading.current;
    previousLoading.current = values.loading;
    if (!started) return;
    const round = ++saveRound.current;
    setStateSave('EN_COURS');
    setError('');
    const { values: current, idConfig: id } = latest.current;
    void readSaveAnswer(putConfiguration(id, buildSaveBody(current))).then((outcome) => {
      if (round !== saveRound.current) return;
      setStateSave(outcome.stateSave);
      setError(outcome.error);
    });
  }, [values.loading]);

  const kioskIdentity = useSlice(values, setters, ['nomBorne', 'bornePrincipal']);
  const colours = useSlice(values, setters, ['couleurPrincipale', 'couleurSecondaire']);
  const fonts = useSlice(values, setters, ['policePrincipale', 'policeSecondaire']);
  const cardFormat = useSlice(values, setters, ['formatCarte', 'styleCarte', 'infoArticle', 'suggestions', 'rubalises']);
  const images = useSlice(values, setters, ['logo', 'logo64b', 'carrousel', 'carrousel64b', 'bandeau', 'bandeau64b']);
  const restaurant = useSlice(values, setters, ['nomRestaurant', 'adresseRestaurant', 'idRestaurant']);
  const legalInfo = useSlice(values, setters, ['siret', 'naf', 'numTva']);
  const ordering = useSlice(values, setters, [
    'saisieNom',
    'saisieMail',
    'surplace',
    'emporter',
    'serviceATable',
    'nomSupport',
    'paiementBorne',
    'paiementCaisse',
    'delai',
    'delaiPopUp',
  ]);
  const appValues = useSlice(values, setters, [
    'firstConnection',
    'idBorne',
    'urlNepting',
    'codeMarchandNepting',
    'ipTpe',
    'traduction',
    'loading',
    'urlWsPrincipal',
    'validatePassword',
  ]);
  const appState = useMemo(() => ({ ...appValues, idConfig, stateSave, error }), [appValues, idConfig, stateSave, error]);

  return (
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
  );
}
