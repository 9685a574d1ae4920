// The configuration record as the page holds it: which record key feeds which page value, the
// values before the record arrives, reading a record defensively, and the body of a save.

import { isKioskTexts } from './kiosk-texts';

/** One value per record key; `undefined` means the record did not hold it (and it is not saved). */
export interface RecordValues {
  idRestaurant?: string;
  nomRestaurant?: string;
  adresseRestaurant?: string;
  siret?: string;
  naf?: string;
  numTva?: string;
  carrousel?: string[];
  bandeau?: string[];
  logo?: string;
  surplace?: boolean;
  emporter?: boolean;
  serviceATable?: boolean;
  nomSupport?: string;
  saisieNom?: boolean;
  saisieMail?: boolean;
  paiementBorne?: boolean;
  paiementCaisse?: boolean;
  delai?: number;
  delaiPopUp?: number;
  couleurPrincipale?: string;
  couleurSecondaire?: string;
  formatCarte?: string;
  styleCarte?: string;
  rubalises?: boolean;
  infoArticle?: boolean;
  suggestions?: boolean;
  policePrincipale?: string;
  policeSecondaire?: string;
  /** Normally `KioskTexts`; whatever else the service delivered is kept as it came. */
  traduction?: unknown;
  idBorne?: string;
  urlNepting?: string;
  codeMarchandNepting?: string;
  ipTpe?: string;
  firstConnection?: boolean;
  nomBorne?: string;
  bornePrincipal?: boolean;
  urlWsPrincipal?: string;
}

type Kind = 'text' | 'flag' | 'number' | 'names' | 'texts';

interface Field {
  key: string;
  value: keyof RecordValues;
  kind: Kind;
}

/** Every saved key, in the order the save body lists them. */
export const RECORD_FIELDS: readonly Field[] = [
  { key: 'idRestaurant', value: 'idRestaurant', kind: 'text' },
  { key: 'nomRestaurant', value: 'nomRestaurant', kind: 'text' },
  { key: 'adresseRestaurant', value: 'adresseRestaurant', kind: 'text' },
  { key: 'siret', value: 'siret', kind: 'text' },
  { key: 'naf', value: 'naf', kind: 'text' },
  { key: 'numTva', value: 'numTva', kind: 'text' },
  { key: 'imagesCarrousel', value: 'carrousel', kind: 'names' },
  { key: 'imagesBandeau', value: 'bandeau', kind: 'names' },
  { key: 'imageLogo', value: 'logo', kind: 'text' },
  { key: 'surplace', value: 'surplace', kind: 'flag' },
  { key: 'emporter', value: 'emporter', kind: 'flag' },
  { key: 'serviceATable', value: 'serviceATable', kind: 'flag' },
  { key: 'nomSupport', value: 'nomSupport', kind: 'text' },
  { key: 'isSaisieNom', value: 'saisieNom', kind: 'flag' },
  { key: 'isFidelite', value: 'saisieMail', kind: 'flag' },
  { key: 'paiementBorne', value: 'paiementBorne', kind: 'flag' },
  { key: 'paiementCaisse', value: 'paiementCaisse', kind: 'flag' },
  { key: 'delai', value: 'delai', kind: 'number' },
  { key: 'delaiPopUp', value: 'delaiPopUp', kind: 'number' },
  { key: 'couleurPrincipale', value: 'couleurPrincipale', kind: 'text' },
  { key: 'couleurSecondaire', value: 'couleurSecondaire', kind: 'text' },
  { key: 'choixFormat', value: 'formatCarte', kind: 'text' },
  { key: 'choixStyle', value: 'styleCarte', kind: 'text' },
  { key: 'rubalises', value: 'rubalises', kind: 'flag' },
  { key: 'infoArticle', value: 'infoArticle', kind: 'flag' },
  { key: 'suggestions', value: 'suggestions', kind: 'flag' },
  { key: 'policePrincipale', value: 'policePrincipale', kind: 'text' },
  { key: 'policeSecondaire', value: 'policeSecondaire', kind: 'text' },
  { key: 'traduction', value: 'traduction', kind: 'texts' },
  { key: 'numBorne', value: 'idBorne', kind: 'text' },
  { key: 'urlNepting', value: 'urlNepting', kind: 'text' },
  { key: 'codeMarchandNepting', value: 'codeMarchandNepting', kind: 'text' },
  { key: 'ipTpe', value: 'ipTpe', kind: 'text' },
  { key: 'firstConnection', value: 'firstConnection', kind: 'flag' },
  { key: 'nomBorne', value: 'nomBorne', kind: 'text' },
  { key: 'bornePrincipal', value: 'bornePrincipal', kind: 'flag' },
  { key: 'urlWsPrincipal', value: 'urlWsPrincipal', kind: 'text' },
];

/** What the page shows before any record has arrived. */
export const INITIAL_RECORD_VALUES: Required<RecordValues> = {
  idRestaurant: '',
  nomRestaurant: '',
  adresseRestaurant: '',
  siret: '',
  naf: '',
  numTva: '',
  carrousel: [],
  bandeau: [],
  logo: '',
  surplace: true,
  emporter: true,
  serviceATable: true,
  nomSupport: '',
  saisieNom: false,
  saisieMail: false,
  paiementBorne: true,
  paiementCaisse: true,
  delai: 0,
  delaiPopUp: 0,
  couleurPrincipale: '',
  couleurSecondaire: '',
  formatCarte: 'FORMAT_ARRONDI',
  styleCarte: 'IMAGES_AVEC_FOND',
  rubalises: false,
  infoArticle: true,
  suggestions: false,
  policePrincipale: '',
  policeSecondaire: '',
  traduction: {},
  idBorne: '',
  urlNepting: '',
  codeMarchandNepting: '',
  ipTpe: '',
  firstConnection: false,
  nomBorne: '',
  bornePrincipal: true,
  urlWsPrincipal: '',
};

export interface LoadedRecord {
  idConfig: string;
  values: RecordValues;
  /** Keys whose value had the wrong type and were read as absent or cleaned; for the console. */
  problems: string[];
}

function readField(kind: Kind, raw: unknown): { value: unknown; problem?: string } {
  switch (kind) {
    case 'text':
      return typeof raw === 'string' ? { value: raw } : { value: undefined, problem: 'not a string' };
    case 'flag':
      return typeof raw === 'boolean' ? { value: raw } : { value: undefined, problem: 'not a boolean' };
    case 'number':
      return typeof raw === 'number' && Number.isFinite(raw)
        ? { value: raw }
        : { value: undefined, problem: 'not a number' };
    case 'texts':
      // Kept as delivered, so that a save does not drop texts the page cannot show.
      return isKioskTexts(raw) ? { value: raw } : { value: raw, problem: 'not an object (kept as delivered)' };
    case 'names': {
      if (!Array.isArray(raw)) return { value: undefined, problem: 'not a list' };
      const names = raw.filter((name): name is string => typeof name === 'string');
      return names.length === raw.length ? { value: names } : { value: names, problem: 'non-text entries dropped' };
    }
  }
}

/**
 * Reads the service's record. A record that is not an object or has no usable `_id` is refused
 * (the password requests and the save need the identifier); a key that is missing or of the wrong
 * type is read as absent, so no control ever receives a value it cannot show.
 */
export function readRecord(record: unknown): LoadedRecord {
  if (!isKioskTexts(record)) throw new Error('Configuration illisible : ce n’est pas un objet JSON');
  const id = record._id;
  if (typeof id !== 'string' || id === '') throw new Error('Configuration illisible : identifiant `_id` absent');
  const values: RecordValues = {};
  const problems: string[] = [];
  for (const field of RECORD_FIELDS) {
    const raw = record[field.key];
    if (raw === undefined) continue;
    const { value, problem } = readField(field.kind, raw);
    if (problem) problems.push(`${field.key}: ${problem}`);
    if (value !== undefined) (values as Record<string, unknown>)[field.value] = value;
  }
  return { idConfig: id, values, problems };
}

/** The save body: every key in its fixed order, absent values left out. */
export function buildSaveBody(values: RecordValues): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const field of RECORD_FIELDS) {
    const value = values[field.value];
    if (value !== undefined) body[field.key] = value;
  }
  return body;
}
