import { describe, expect, it } from 'vitest';
import { fullRecord } from '../test/fakes';
import { buildSaveBody, INITIAL_RECORD_VALUES, readFieldList, readRecord, RECORD_FIELDS } from './configuration-record';
import recordFields from '../../../record/record-fields.json';
// The reference service's seed record, read from its source.
import seedText from '../../../tools/config-service/seed.json?raw';

const SAVE_ORDER = RECORD_FIELDS.map((f) => f.key);

describe('record table', () => {
  it('shows before any record only values of the kinds the service accepts', () => {
    const loaded = readRecord({ _id: 'initial', ...buildSaveBody(INITIAL_RECORD_VALUES) });
    expect(loaded.problems).toEqual([]);
    expect(loaded.values).toEqual(INITIAL_RECORD_VALUES);
  });

  it("reads the service's seed whole, without a problem, and saves it back unchanged", () => {
    const { _id, ...seed } = JSON.parse(seedText) as Record<string, unknown>;
    const loaded = readRecord({ _id, ...seed });
    expect(loaded.problems).toEqual([]);
    // The end-to-end tests take the saved keys and their order from the seed.
    expect(Object.keys(seed)).toEqual(SAVE_ORDER);
    expect(buildSaveBody(loaded.values)).toEqual(seed);
  });
});

describe('the field list both builds read', () => {
  const fields = recordFields.fields;
  const cases: { name: string; list: object[]; error: RegExp }[] = [
    { name: 'a key listed twice', list: [...fields, { key: 'siret', kind: 'text' }], error: /siret listed twice/ },
    { name: 'a kind it does not list', list: fields.map((f) => (f.key === 'naf' ? { key: 'naf', kind: 'code' } : f)), error: /naf: unknown kind 'code'/ },
    { name: 'a key the page holds no value for', list: [...fields, { key: 'couleurTertiaire', kind: 'colour' }], error: /couleurTertiaire is unknown to the page/ },
    { name: 'a key the page holds a value for left out', list: fields.filter((f) => f.key !== 'ipTpe' && f.key !== 'naf'), error: /lacks naf, ipTpe/ },
    // The same length as the page's keys, yet not the same keys.
    { name: 'a key replaced by a duplicate', list: fields.map((f) => (f.key === 'naf' ? { key: 'siret', kind: 'text' } : f)), error: /siret listed twice/ },
    { name: 'a maximum past exact whole numbers', list: fields.map((f) => (f.key === 'delai' ? { ...f, maximum: 2 ** 53 } : f)), error: /delai: maximum 9007199254740992 is not a whole number/ },
  ];
  it.each(cases)('stops on $name, naming it', ({ list, error }) => {
    expect(() => readFieldList({ fields: list })).toThrow(error);
  });

  it('is read whole as it stands', () => {
    expect(readFieldList(recordFields).map((f) => f.key)).toEqual(SAVE_ORDER);
    expect(SAVE_ORDER).toHaveLength(37);
  });
});

describe('save body', () => {
  it('lists the 37 keys in their fixed order, whatever order the record came in', () => {
    const shuffled = Object.fromEntries(Object.entries(fullRecord()).reverse());
    const body = buildSaveBody(readRecord(shuffled).values);
    expect(Object.keys(body)).toEqual(SAVE_ORDER);
    expect(JSON.stringify(body).startsWith('{"idRestaurant":"R42","nomRestaurant":"Chez Test"')).toBe(true);
  });

  it('never sends the identifier and sends each value unchanged', () => {
    const record = fullRecord();
    const body = buildSaveBody(readRecord(record).values);
    expect(body).not.toHaveProperty('_id');
    const { _id, ...rest } = record;
    expect(_id).toBe('cfg-1');
    expect(body).toEqual(rest);
  });

  it('leaves out the keys the record lacked and keeps the others', () => {
    const { delai, traduction, bornePrincipal, ...partial } = fullRecord();
    expect([delai, traduction, bornePrincipal]).not.toContain(undefined);
    const body = buildSaveBody(readRecord(partial).values);
    expect(Object.keys(body)).toEqual(SAVE_ORDER.filter((k) => !['delai', 'traduction', 'bornePrincipal'].includes(k)));
  });

  it('holds every key before a record arrives, with the initial values', () => {
    const body = buildSaveBody(INITIAL_RECORD_VALUES);
    expect(Object.keys(body)).toEqual(SAVE_ORDER);
    expect(body).toMatchObject({ choixFormat: 'FORMAT_ARRONDI', choixStyle: 'IMAGES_AVEC_FOND', bornePrincipal: true, delai: 0, traduction: {} });
  });

  it('maps the keys that the page names differently', () => {
    expect(RECORD_FIELDS.filter((f) => f.key !== f.value).map((f) => `${f.key}->${f.value}`)).toEqual([
      'imagesCarrousel->carrousel', 'imagesBandeau->bandeau', 'imageLogo->logo', 'isSaisieNom->saisieNom',
      'isFidelite->saisieMail', 'choixFormat->formatCarte', 'choixStyle->styleCarte', 'numBorne->idBorne',
    ]);
  });
});

describe('reading a record', () => {
  it('refuses what is not a record with an identifier', () => {
    const cases: { name: string; record: unknown }[] = [
      { name: 'null', record: null },
      { name: 'a list', record: [fullRecord()] },
      { name: 'a text', record: 'configuration' },
      { name: 'a number', record: 42 },
      { name: 'no _id', record: fullRecord({ _id: undefined }) },
      { name: 'numeric _id', record: fullRecord({ _id: 7 }) },
      { name: 'empty _id', record: fullRecord({ _id: '' }) },
    ];
    for (const { name, record } of cases) {
      expect(() => readRecord(record), name).toThrow(/Configuration illisible/);
    }
  });

  it('reads a value of the wrong type as absent and says which key', () => {
    const cases: { key: string; raw: unknown; value: string }[] = [
      { key: 'nomRestaurant', raw: 12, value: 'nomRestaurant' },
      { key: 'bornePrincipal', raw: 'true', value: 'bornePrincipal' },
      { key: 'delai', raw: '60', value: 'delai' },
      { key: 'delai', raw: null, value: 'delai' },
      { key: 'delaiPopUp', raw: Number.NaN, value: 'delaiPopUp' },
      { key: 'imagesCarrousel', raw: 'c1.png', value: 'carrousel' },
      { key: 'imagesBandeau', raw: { 0: 'b.png' }, value: 'bandeau' },
      { key: 'isFidelite', raw: 1, value: 'saisieMail' },
    ];
    for (const { key, raw, value } of cases) {
      const loaded = readRecord(fullRecord({ [key]: raw }));
      expect(loaded.values, `${key} = ${JSON.stringify(raw)}`).not.toHaveProperty(value);
      expect(loaded.problems.join(), key).toContain(key);
      expect(buildSaveBody(loaded.values)).not.toHaveProperty(key);
    }
  });

  it('keeps the texts of an image list and drops its other entries', () => {
    const loaded = readRecord(fullRecord({ imagesCarrousel: ['a.png', 3, null, 'b.png'] }));
    expect(loaded.values.carrousel).toEqual(['a.png', 'b.png']);
    expect(loaded.problems).toEqual(['imagesCarrousel: non-text entries dropped']);
  });

  it('keeps kiosk texts of an unexpected shape untouched, and saves them as they came', () => {
    const cases: unknown[] = [{ accueil: 'not a group', inconnu: { x: 1 }, notification: { article: null } }, 'texts', ['accueil'], null, 0];
    for (const traduction of cases) {
      const loaded = readRecord(fullRecord({ traduction }));
      expect(loaded.values.traduction, JSON.stringify(traduction)).toEqual(traduction);
      expect(buildSaveBody(loaded.values).traduction).toEqual(traduction);
    }
    expect(readRecord(fullRecord({ traduction: 'texts' })).problems).toEqual(['traduction: not an object (kept as delivered)']);
  });

  it('ignores keys it does not know', () => {
    const body = buildSaveBody(readRecord(fullRecord({ extra: 'x', password: 'secret' })).values);
    expect(body).not.toHaveProperty('extra');
    expect(body).not.toHaveProperty('password');
  });
});
