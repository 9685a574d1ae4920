// The configuration record as the page holds it: which record key feeds which page value, the
// values before the record arrives, reading a record defensively, and the body of a save.

import { isKioskTexts } from './kiosk-texts';

type Kind = 'text' | 'flag' | 'number' | 'names' | 'texts';

/** The JSON type of each kind of value. */
interface KindTypes {
  text: string;
  flag: boolean;
  number: number;
  names: string[];
  /** Normally `KioskTexts`; whatever else the service delivered is kept as it came. */
  texts: unknown;
}

function field<const Value extends string, K extends Kind>(key: string, value: Value, kind: K, initial: KindTypes[K]) {
  return { key, value, kind, initial };
}

/**
 * Every saved key, in the order the save body lists them: the record's key, the page's name for
 * its value, its JSON kind, and what the page shows before any record has arrived. The page's
 * types, its reading of a record and its save body all follow from this one table.
 */
export const RECORD_FIELDS = [
  field('idRestaurant', 'idRestaurant', 'text', ''),
  field('nomRestaurant', 'nomRestaurant', 'text', ''),
  field('adresseRestaurant', 'adresseRestaurant', 'text', ''),
  field('siret', 'siret', 'text', ''),
  field('naf', 'naf', 'text', ''),
  field('numTva', 'numTva', 'text', ''),
  field('imagesCarrousel', 'carrousel', 'names', []),
  field('imagesBandeau', 'bandeau', 'names', []),
  field('imageLogo', 'logo', 'text', ''),
  field('surplace', 'surplace', 'flag', true),
  field('emporter', 'emporter', 'flag', true),
  field('serviceATable', 'serviceATable', 'flag', true),
  field('nomSupport', 'nomSupport', 'text', ''),
  field('isSaisieNom', 'saisieNom', 'flag', false),
  field('isFidelite', 'saisieMail', 'flag', false),
  field('paiementBorne', 'paiementBorne', 'flag', true),
  field('paiementCaisse', 'paiementCaisse', 'flag', true),
  field('delai', 'delai', 'number', 0),
  field('delaiPopUp', 'delaiPopUp', 'number', 0),
  field('couleurPrincipale', 'couleurPrincipale', 'text', ''),
  field('couleurSecondaire', 'couleurSecondaire', 'text', ''),
  field('choixFormat', 'formatCarte', 'text', 'FORMAT_ARRONDI'),
  field('choixStyle', 'styleCarte', 'text', 'IMAGES_AVEC_FOND'),
  field('rubalises', 'rubalises', 'flag', false),
  field('infoArticle', 'infoArticle', 'flag', true),
  field('suggestions', 'suggestions', 'flag', false),
  field('policePrincipale', 'policePrincipale', 'text', ''),
  field('policeSecondaire', 'policeSecondaire', 'text', ''),
  field('traduction', 'traduction', 'texts', {}),
  field('numBorne', 'idBorne', 'text', ''),
  field('urlNepting', 'urlNepting', 'text', ''),
  field('codeMarchandNepting', 'codeMarchandNepting', 'text', ''),
  field('ipTpe', 'ipTpe', 'text', ''),
  field('firstConnection', 'firstConnection', 'flag', false),
  field('nomBorne', 'nomBorne', 'text', ''),
  field('bornePrincipal', 'bornePrincipal', 'flag', true),
  field('urlWsPrincipal', 'urlWsPrincipal', 'text', ''),
] as const;

type RecordField = (typeof RECORD_FIELDS)[number];

/** One value per record key; `undefined` means the record did not hold it (and it is not saved). */
export type RecordValues = { [F in RecordField as F['value']]?: KindTypes[F['kind']] };

/** What the page shows before any record has arrived. */
export const INITIAL_RECORD_VALUES = Object.fromEntries(
  RECORD_FIELDS.map((f) => [f.value, f.initial]),
) as Required<RecordValues>;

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
