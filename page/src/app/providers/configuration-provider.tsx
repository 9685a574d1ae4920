// Holds the whole configuration while the page runs: reads the record once at start, asks the
// native side for the images it names, publishes every value in the shared contexts, and sends
// the whole record each time a save is requested.

import { useEffect, useMemo, useRef, useState, type ReactNode, type SetStateAction } from 'react';
import { callCommand } from '../../lib/call-command';
import { getConfiguration, putConfiguration } from '../../lib/config-service';
import {
  buildSaveBody,
  INITIAL_RECORD_VALUES,
  readRecord,
  type RecordValues,
} from '../../lib/configuration-record';
import { readSaveAnswer, type SaveState } from '../../lib/save-answer';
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
  latest.current = { values, idConfig };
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

  const v = values;
  const kioskIdentity = useMemo(
    () => ({ nomBorne: v.nomBorne, setNomBorne: setters.setNomBorne, bornePrincipal: v.bornePrincipal, setBornePrincipal: setters.setBornePrincipal }),
    [v.nomBorne, v.bornePrincipal, setters],
  );
  const colours = useMemo(
    () => ({
      couleurPrincipale: v.couleurPrincipale,
      setCouleurPrincipale: setters.setCouleurPrincipale,
      couleurSecondaire: v.couleurSecondaire,
      setCouleurSecondaire: setters.setCouleurSecondaire,
    }),
    [v.couleurPrincipale, v.couleurSecondaire, setters],
  );
  const fonts = useMemo(
    () => ({
      policePrincipale: v.policePrincipale,
      setPolicePrincipale: setters.setPolicePrincipale,
      policeSecondaire: v.policeSecondaire,
      setPoliceSecondaire: setters.setPoliceSecondaire,
    }),
    [v.policePrincipale, v.policeSecondaire, setters],
  );
  const cardFormat = useMemo(
    () => ({
      formatCarte: v.formatCarte,
      setFormatCarte: setters.setFormatCarte,
      styleCarte: v.styleCarte,
      setStyleCarte: setters.setStyleCarte,
      infoArticle: v.infoArticle,
      setInfoArticle: setters.setInfoArticle,
      suggestions: v.suggestions,
      setSuggestions: setters.setSuggestions,
      rubalises: v.rubalises,
      setRubalises: setters.setRubalises,
    }),
    [v.formatCarte, v.styleCarte, v.infoArticle, v.suggestions, v.rubalises, setters],
  );
  const images = useMemo(
    () => ({
      logo: v.logo,
      setLogo: setters.setLogo,
      logo64b: v.logo64b,
      setLogo64b: setters.setLogo64b,
      carrousel: v.carrousel,
      setCarrousel: setters.setCarrousel,
      carrousel64b: v.carrousel64b,
      setCarrousel64b: setters.setCarrousel64b,
      bandeau: v.bandeau,
      setBandeau: setters.setBandeau,
      bandeau64b: v.bandeau64b,
      setBandeau64b: setters.setBandeau64b,
    }),
    [v.logo, v.logo64b, v.carrousel, v.carrousel64b, v.bandeau, v.bandeau64b, setters],
  );
  const restaurant = useMemo(
    () => ({
      nomRestaurant: v.nomRestaurant,
      setNomRestaurant: setters.setNomRestaurant,
      adresseRestaurant: v.adresseRestaurant,
      setAdresseRestaurant: setters.setAdresseRestaurant,
      idRestaurant: v.idRestaurant,
      setIdRestaurant: setters.setIdRestaurant,
    }),
    [v.nomRestaurant, v.adresseRestaurant, v.idRestaurant, setters],
  );
  const legalInfo = useMemo(
    () => ({ siret: v.siret, setSiret: setters.setSiret, naf: v.naf, setNaf: setters.setNaf, numTva: v.numTva, setNumTva: setters.setNumTva }),
    [v.siret, v.naf, v.numTva, setters],
  );
  const ordering = useMemo(
    () => ({
      saisieNom: v.saisieNom,
      setSaisieNom: setters.setSaisieNom,
      saisieMail: v.saisieMail,
      setSaisieMail: setters.setSaisieMail,
      surplace: v.surplace,
      setSurplace: setters.setSurplace,
      emporter: v.emporter,
      setEmporter: setters.setEmporter,
      serviceATable: v.serviceATable,
      setServiceATable: setters.setServiceATable,
      nomSupport: v.nomSupport,
      setNomSupport: setters.setNomSupport,
      paiementBorne: v.paiementBorne,
      setPaiementBorne: setters.setPaiementBorne,
      paiementCaisse: v.paiementCaisse,
      setPaiementCaisse: setters.setPaiementCaisse,
      delai: v.delai,
      setDelai: setters.setDelai,
      delaiPopUp: v.delaiPopUp,
      setDelaiPopUp: setters.setDelaiPopUp,
    }),
    [
      v.saisieNom,
      v.saisieMail,
      v.surplace,
      v.emporter,
      v.serviceATable,
      v.nomSupport,
      v.paiementBorne,
      v.paiementCaisse,
      v.delai,
      v.delaiPopUp,
      setters,
    ],
  );
  const appState = useMemo(
    () => ({
      firstConnection: v.firstConnection,
      setFirstConnection: setters.setFirstConnection,
      idBorne: v.idBorne,
      setIdBorne: setters.setIdBorne,
      urlNepting: v.urlNepting,
      setUrlNepting: setters.setUrlNepting,
      codeMarchandNepting: v.codeMarchandNepting,
      setCodeMarchandNepting: setters.setCodeMarchandNepting,
      ipTpe: v.ipTpe,
      setIpTpe: setters.setIpTpe,
      traduction: v.traduction,
      setTraduction: setters.setTraduction,
      loading: v.loading,
      setLoading: setters.setLoading,
      urlWsPrincipal: v.urlWsPrincipal,
      setUrlWsPrincipal: setters.setUrlWsPrincipal,
      validatePassword: v.validatePassword,
      setValidatePassword: setters.setValidatePassword,
      idConfig,
      stateSave,
      error,
    }),
    [
      v.firstConnection,
      v.idBorne,
      v.urlNepting,
      v.codeMarchandNepting,
      v.ipTpe,
      v.traduction,
      v.loading,
      v.urlWsPrincipal,
      v.validatePassword,
      idConfig,
      stateSave,
      error,
      setters,
    ],
  );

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
