// The configuration record as the page holds it: which record key feeds which page value, the
// values before the record arrives, reading a record defensively, and the body of a save.

import { isJsonObject } from './kiosk-texts';
// The record's keys, their kinds and the delays' bounds: one list, which the configuration
// service's build reads too.
import recordFields from '../../../record/record-fields.json';

type Kind = 'text' | 'flag' | 'number' | 'names' | 'texts';

/** How the page reads each kind of the list (every one, and only those): a colour is a text to it, a delay a number. */
const PAGE_KINDS: Record<keyof typeof recordFields.kinds, Kind> = {
  text: 'text',
  colour: 'text',
  flag: 'flag',
  delay: 'number',
  names: 'names',
  texts: 'texts',
};

function pageValue<const Value extends string, Initial>(value: Value, initial: Initial) {
  return { value, initial };
}

/** The page's name for each record key's value, and what it shows before any record has arrived. */
const PAGE_VALUES = {
  idRestaurant: pageValue('idRestaurant', ''),
  nomRestaurant: pageValue('nomRestaurant', ''),
  adresseRestaurant: pageValue('adresseRestaurant', ''),
  siret: pageValue('siret', ''),
  naf: pageValue('naf', ''),
  numTva: pageValue('numTva', ''),
  imagesCarrousel: pageValue('carrousel', [] as string[]),
  imagesBandeau: pageValue('bandeau', [] as string[]),
  imageLogo: pageValue('logo', ''),
  surplace: pageValue('surplace', true),
  emporter: pageValue('emporter', true),
  serviceATable: pageValue('serviceATable', true),
  nomSupport: pageValue('nomSupport', ''),
  isSaisieNom: pageValue('saisieNom', false),
  isFidelite: pageValue('saisieMail', false),
  paiementBorne: pageValue('paiementBorne', true),
  paiementCaisse: pageValue('paiementCaisse', true),
  delai: pageValue('delai', 0),
  delaiPopUp: pageValue('delaiPopUp', 0),
  couleurPrincipale: pageValue('couleurPrincipale', ''),
  couleurSecondaire: pageValue('couleurSecondaire', ''),
  choixFormat: pageValue('formatCarte', 'FORMAT_ARRONDI'),
  choixStyle: pageValue('styleCarte', 'IMAGES_AVEC_FOND'),
  rubalises: pageValue('rubalises', false),
  infoArticle: pageValue('infoArticle', true),
  suggestions: pageValue('suggestions', false),
  policePrincipale: pageValue('policePrincipale', ''),
  policeSecondaire: pageValue('policeSecondaire', ''),
  // Normally `KioskTexts`; whatever else the service delivered is kept as it came.
  traduction: pageValue('traduction', {} as unknown),
  numBorne: pageValue('idBorne', ''),
  urlNepting: pageValue('urlNepting', ''),
  codeMarchandNepting: pageValue('codeMarchandNepting', ''),
  ipTpe: pageValue('ipTpe', ''),
  firstConnection: pageValue('firstConnection', false),
  nomBorne: pageValue('nomBorne', ''),
  bornePrincipal: pageValue('bornePrincipal', true),
  urlWsPrincipal: pageValue('urlWsPrincipal', ''),
};

type RecordKey = keyof typeof PAGE_VALUES;

type RecordField = {
  [K in RecordKey]: { key: K; value: (typeof PAGE_VALUES)[K]['value']; kind: Kind; initial: (typeof PAGE_VALUES)[K]['initial']; minimum?: number; maximum?: number };
}[RecordKey];

function isRecordKey(key: string): key is RecordKey {
  return Object.hasOwn(PAGE_VALUES, key);
}

/**
 * The field list read and checked: every saved key, in the order the save body lists them, with
 * the page's name for its value, its JSON kind, what the page shows before any record has arrived,
 * and for a delay its minimum and maximum. Throws, naming the culprit, on a kind or key the page does not
 * know, a key listed twice, or a page value the list lacks: the page's build renders the first
 * screen in Node and so stops there too.
 */
export function readFieldList(list: { fields: readonly object[] }): RecordField[] {
  const fields = list.fields.map((field): RecordField => {
    const { key, kind, minimum, maximum } = field as { key: string; kind: string; minimum?: number; maximum?: number };
    if (!Object.hasOwn(PAGE_KINDS, kind)) throw new Error(`record-fields.json: ${key}: unknown kind '${kind}'`);
    if (!isRecordKey(key)) throw new Error(`record-fields.json: ${key} is unknown to the page`);
    // The page's numbers are doubles: past 2^53 - 1 a value would not come back from it as it went.
    if (maximum !== undefined && !Number.isSafeInteger(maximum)) throw new Error(`record-fields.json: ${key}: maximum ${maximum} is not a whole number the page holds exactly`);
    const pageKind = PAGE_KINDS[kind as keyof typeof PAGE_KINDS];
    return {
      key,
      kind: pageKind,
      ...PAGE_VALUES[key],
      ...(minimum === undefined ? {} : { minimum }),
      ...(maximum === undefined ? {} : { maximum }),
    } as RecordField;
  });
  const listed = fields.map((field) => field.key);
  const twice = listed.filter((key, i) => listed.indexOf(key) !== i);
  if (twice.length > 0) throw new Error(`record-fields.json: ${twice.join(', ')} listed twice`);
  const unlisted = Object.keys(PAGE_VALUES).filter((key) => !listed.includes(key as RecordKey));
  if (unlisted.length > 0) throw new Error(`record-fields.json lacks ${unlisted.join(', ')}, which the page holds values for`);
  return fields;
}

/** The page's types, its reading of a record and its save body all follow from this table. */
export const RECORD_FIELDS: readonly RecordField[] = readFieldList(recordFields);

function boundOf(key: RecordKey, bound: 'minimum' | 'maximum'): number {
  const value = RECORD_FIELDS.find((field) => field.key === key)?.[bound];
  if (value === undefined) throw new Error(`record-fields.json: ${key} has no ${bound}`);
  return value;
}

/** The least and the most seconds the service accepts for each delay. */
export const DELAY_BOUNDS = {
  delai: { minimum: boundOf('delai', 'minimum'), maximum: boundOf('delai', 'maximum') },
  delaiPopUp: { minimum: boundOf('delaiPopUp', 'minimum'), maximum: boundOf('delaiPopUp', 'maximum') },
};

/** One value per record key; `undefined` means the record did not hold it (and it is not saved). */
export type RecordValues = { [F in RecordField as F['value']]?: F['initial'] };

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
      return isJsonObject(raw) ? { value: raw } : { value: raw, problem: 'not an object (kept as delivered)' };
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
  if (!isJsonObject(record)) throw new Error('Configuration illisible : ce n’est pas un objet JSON');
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
