// The shared state's hooks, named after the page's contexts. Each reads the one page store and
// offers the values of its context with their setters; its component re-renders only when a
// value it has read changes. The types say which values each hook offers.

import type { PageState, PageValues } from '../page-store';
import { usePageView } from './page-store-context';

/** The named page values, each with its setter `setName`. */
type Values<K extends keyof PageValues> = Pick<PageState, K | `set${Capitalize<K>}`>;

export type KioskIdentityValue = Values<'nomBorne' | 'bornePrincipal'>;
export type ColoursValue = Values<'couleurPrincipale' | 'couleurSecondaire'>;
export type FontsValue = Values<'policePrincipale' | 'policeSecondaire'>;
export type CardFormatValue = Values<'formatCarte' | 'styleCarte' | 'infoArticle' | 'suggestions' | 'rubalises'>;
export type ImagesValue = Values<'logo' | 'logo64b' | 'carrousel' | 'carrousel64b' | 'bandeau' | 'bandeau64b'>;
export type RestaurantValue = Values<'nomRestaurant' | 'adresseRestaurant' | 'idRestaurant'>;
export type LegalInfoValue = Values<'siret' | 'naf' | 'numTva'>;
export type OrderingValue = Values<
  'saisieNom' | 'saisieMail' | 'surplace' | 'emporter' | 'serviceATable' | 'nomSupport' | 'paiementBorne' | 'paiementCaisse' | 'delai' | 'delaiPopUp'
>;
export type AppStateValue = Values<
  'firstConnection' | 'idBorne' | 'urlNepting' | 'codeMarchandNepting' | 'ipTpe' | 'traduction' | 'loading' | 'urlWsPrincipal' | 'validatePassword'
> &
  Pick<PageState, 'idConfig' | 'stateSave' | 'error'>;
export type TextsEditorValue = Values<'openTraduction'>;
export type SaveActionsValue = Pick<PageState, 'save' | 'closeSave' | 'saveAgain' | 'saveNeedsPassword'>;
export type TerminalTestValue = Pick<PageState, 'terminalTest' | 'startTerminalTest' | 'closeTerminalTest'>;

// Every page value is offered by one of the hooks: the build fails on a value left out.
type Offered = keyof (KioskIdentityValue & ColoursValue & FontsValue & CardFormatValue & ImagesValue & RestaurantValue & LegalInfoValue & OrderingValue & AppStateValue & TextsEditorValue);
type NothingLeftOut<Left extends never> = Left;
export type EveryValueOffered = NothingLeftOut<Exclude<keyof PageValues, Offered>>;

export function useKioskIdentity(): KioskIdentityValue {
  return usePageView('useKioskIdentity');
}

export function useColours(): ColoursValue {
  return usePageView('useColours');
}

export function useFonts(): FontsValue {
  return usePageView('useFonts');
}

export function useCardFormat(): CardFormatValue {
  return usePageView('useCardFormat');
}

export function useImages(): ImagesValue {
  return usePageView('useImages');
}

export function useRestaurant(): RestaurantValue {
  return usePageView('useRestaurant');
}

export function useLegalInfo(): LegalInfoValue {
  return usePageView('useLegalInfo');
}

export function useOrdering(): OrderingValue {
  return usePageView('useOrdering');
}

export function useAppState(): AppStateValue {
  return usePageView('useAppState');
}

export function useTextsEditor(): TextsEditorValue {
  return usePageView('useTextsEditor');
}

/** `save` starts the save (the save popup opens); `closeSave` closes its popup; `saveAgain`
 * sends it again once the password has opened a new session. */
export function useSaveActions(): SaveActionsValue {
  return usePageView('useSaveActions');
}

/** The technical panel's terminal test: its progress, and starting and closing it. */
export function useTerminalTest(): TerminalTestValue {
  return usePageView('useTerminalTest');
}
