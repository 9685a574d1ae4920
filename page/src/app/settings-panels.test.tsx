// The settings panels as a user meets them: the record read from the service, edited on the
// screens, and the body the save sends.
import { screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fullRecord } from '../test/fakes';
import { openLoggedIn } from '../test/render-page';

const SAVE = 'Sauvegarder et quitter';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

/** Logs in on a record and waits for the screen the record chooses. */
async function openPage(record: Record<string, unknown>) {
  const view = await openLoggedIn(record, { save: () => new Response('', { status: 200 }) });
  const { service } = view;
  const save = async () => {
    await view.user.click(screen.getByRole('button', { name: SAVE }));
    await waitFor(() => expect(service.sent('PUT')).toHaveLength(1));
    return JSON.parse(service.sent('PUT')[0].body!) as Record<string, unknown>;
  };
  return { ...view, service, save };
}

const { _id, ...savedKeys } = fullRecord();
const switchNamed = (name: string) => screen.getByRole('switch', { name });
const fontSelect = (name: string) => screen.getByRole('combobox', { name });
const radios = (group: string) => within(screen.getByRole('radiogroup', { name: group })).getAllByRole('radio');
const stepper = (title: string) => within(screen.getByRole('group', { name: title }));

// Whole-page journeys with many keystrokes: slow on a machine busy with builds.
describe('settings panels', { timeout: 90000 }, () => {
  it('save exactly one changed value per panel and every other key as it came', async () => {
    const { user, save } = await openPage(fullRecord({ serviceATable: true, nomSupport: 'chevalet' }));
    await user.type(screen.getByLabelText('Nom de la borne'), '+');
    await user.type(screen.getByLabelText('Nom du Restaurant'), ' ');
    await user.type(screen.getByLabelText('Numéro Siret'), 'ABC99999999999999');
    await user.click(switchNamed('Saisie du mail client'));
    await user.click(switchNamed('Paiement en caisse'));
    await user.click(switchNamed('Commande à emporter'));
    await user.click(stepper('Délai de la pop-up').getByRole('button', { name: 'Augmenter le délai de la pop-up' }));
    await user.click(radios('Format des cartes')[0]);
    await user.click(switchNamed('Rubalises'));
    await user.selectOptions(fontSelect('Police secondaire'), 'Karantina');
    // Table service off: its name is hidden but kept and saved.
    await user.click(switchNamed('Service à table'));
    expect(screen.queryByLabelText('Nom du support')).not.toBeInTheDocument();
    expect(await save()).toEqual({
      ...savedKeys,
      nomBorne: 'Borne 1+',
      nomRestaurant: 'Chez Test ',
      siret: '12345678900011ABC99999999999999',
      isFidelite: true,
      paiementCaisse: true,
      emporter: true,
      delaiPopUp: 21,
      choixFormat: 'FORMAT_ARRONDI',
      rubalises: true,
      policeSecondaire: 'Karantina',
      serviceATable: false,
      nomSupport: 'chevalet',
    });
  });

  it('shows the table-service name again with what was typed before', async () => {
    const { user, save } = await openPage(fullRecord({ serviceATable: false, nomSupport: 'chevalet' }));
    expect(screen.queryByLabelText('Nom du support')).not.toBeInTheDocument();
    await user.click(switchNamed('Service à table'));
    const field = screen.getByLabelText('Nom du support');
    expect(field).toHaveValue('chevalet');
    expect(field).toHaveAttribute('placeholder', 'Ex : chevalet');
    await user.type(field, ' bleu');
    await user.click(switchNamed('Service à table'));
    await user.click(switchNamed('Service à table'));
    expect(screen.getByLabelText('Nom du support')).toHaveValue('chevalet bleu');
    expect(await save()).toMatchObject({ serviceATable: true, nomSupport: 'chevalet bleu' });
  });

  it('allows every order and payment switch off at once', async () => {
    const { user, save } = await openPage(fullRecord({ surplace: true, emporter: true, serviceATable: true, paiementBorne: true, paiementCaisse: true }));
    for (const name of ['Commande sur place', 'Commande à emporter', 'Service à table', 'Paiement en borne', 'Paiement en caisse']) await user.click(switchNamed(name));
    expect(await save()).toMatchObject({ surplace: false, emporter: false, serviceATable: false, paiementBorne: false, paiementCaisse: false });
  });

  it('delays: fallbacks stored only after a press, bounds kept, a value below its bound shown as it is', async () => {
    const { user, save } = await openPage(fullRecord({ delai: undefined, delaiPopUp: 15 }));
    const popup = stepper('Délai de la pop-up');
    const inactivity = stepper("Délai d'inactivité");
    expect(popup.getByText('15')).toBeInTheDocument();
    expect(inactivity.getByText('120')).toBeInTheDocument();
    expect(screen.getAllByText('secondes')).toHaveLength(2);
    await user.click(popup.getByRole('button', { name: 'Diminuer le délai de la pop-up' }));
    expect(popup.getByText('15')).toBeInTheDocument();
    await user.click(inactivity.getByRole('button', { name: "Diminuer le délai d'inactivité" }));
    expect(inactivity.getByText('119')).toBeInTheDocument();
    expect(await save()).toMatchObject({ delai: 119, delaiPopUp: 15 });
  });

  it('delays: nothing stored without a press; 30 is shown, "-" keeps it, "+" gives 31', async () => {
    const absent = await openPage(fullRecord({ delai: undefined, delaiPopUp: undefined }));
    expect(stepper('Délai de la pop-up').getByText('15')).toBeInTheDocument();
    const body = await absent.save();
    expect(body).not.toHaveProperty('delai');
    expect(body).not.toHaveProperty('delaiPopUp');
    absent.unmount();

    const { user, save } = await openPage(fullRecord({ delai: 30 }));
    const inactivity = stepper("Délai d'inactivité");
    expect(inactivity.getByText('30')).toBeInTheDocument();
    await user.click(inactivity.getByRole('button', { name: "Diminuer le délai d'inactivité" }));
    expect(inactivity.getByText('30')).toBeInTheDocument();
    await user.click(inactivity.getByRole('button', { name: "Augmenter le délai d'inactivité" }));
    expect(await save()).toMatchObject({ delai: 31 });
  });

  it('delays: one past what the page holds exactly comes back to its maximum at "-", and saves', async () => {
    // 2^64 - 1 as the service may hold it, which JSON reading turns into 18446744073709552000.
    const { user, save } = await openPage(fullRecord({ delai: JSON.parse('18446744073709551615') as number, delaiPopUp: 4000 }));
    const inactivity = stepper("Délai d'inactivité");
    const popup = stepper('Délai de la pop-up');
    await user.click(inactivity.getByRole('button', { name: "Augmenter le délai d'inactivité" }));
    await user.click(inactivity.getByRole('button', { name: "Diminuer le délai d'inactivité" }));
    expect(inactivity.getByText('3600')).toBeInTheDocument();
    await user.click(popup.getByRole('button', { name: 'Diminuer le délai de la pop-up' }));
    await user.click(popup.getByRole('button', { name: 'Diminuer le délai de la pop-up' }));
    expect(await save()).toMatchObject({ delai: 3600, delaiPopUp: 3599 });
  });

  it('card boxes: the chosen one marked, the style boxes following the format at once', async () => {
    const { user } = await openPage(fullRecord({ choixFormat: 'FORMAT_CARRE', choixStyle: 'IMAGES_SANS_FOND' }));
    const [roundBox, squareBox] = radios('Format des cartes');
    const [cutOut, withBackground] = radios('Style des cartes');
    // Each box is named by the format or style it stores.
    const named = (name: string) => screen.getByRole('radio', { name });
    expect([roundBox, squareBox, cutOut, withBackground]).toEqual(['Cartes arrondies', 'Cartes carrées', 'Images sans fond', 'Images avec fond'].map(named));
    expect(squareBox).toHaveAttribute('aria-checked', 'true');
    expect(squareBox).toHaveClass('format-box-selected');
    expect(roundBox).not.toHaveClass('format-box-selected');
    expect(cutOut).toHaveClass('format-box-selected');
    expect(within(cutOut).getByText('Article')).toBeInTheDocument();
    for (const box of [cutOut, withBackground]) expect(box).not.toHaveClass('format-box-rounded');
    expect(roundBox).toHaveClass('format-box-rounded');
    await user.click(roundBox);
    for (const box of radios('Style des cartes')) expect(box).toHaveClass('format-box-rounded');
    expect(radios('Format des cartes')[0]).toHaveClass('format-box-selected');
  });

  it('fonts: an empty main font shows Arial and is saved empty; a key not offered shows no entry and is saved as it came', async () => {
    const { save } = await openPage(fullRecord({ policePrincipale: '', policeSecondaire: 'Rustico' }));
    expect(fontSelect('Police principale')).toHaveDisplayValue('Arial');
    expect(fontSelect('Police secondaire')).toHaveDisplayValue('');
    expect(await save()).toMatchObject({ policePrincipale: '', policeSecondaire: 'Rustico' });
  });

  it('fonts: the main select offers eight fonts, the secondary six, in the same order', async () => {
    await openPage(fullRecord());
    const entries = (name: string) => within(fontSelect(name)).getAllByRole('option').map((option) => [option.getAttribute('value'), option.textContent]);
    expect(entries('Police principale')).toEqual([
      ['Aria', 'Aria'], ['Arial', 'Arial'], ['Flame', 'Flame'], ['Karantina', 'Karantina'], ['Roboto', 'Roboto'], ['Rustico', 'Rustico'],
      ['SweetSorrow', 'Sweet Sorrow'], ['Times New Roman', 'Times New Roman'],
    ]);
    expect(entries('Police secondaire')).toEqual([
      ['Aria', 'Aria'], ['Arial', 'Arial'], ['Flame', 'Flame'], ['Karantina', 'Karantina'], ['Roboto', 'Roboto'], ['Times New Roman', 'Times New Roman'],
    ]);
  });

  it('a record of wrong types, bad colours and unknown values draws every panel with its fallbacks', async () => {
    const record = fullRecord({
      nomBorne: 12,
      nomRestaurant: null,
      siret: { a: 1 },
      surplace: 'oui',
      serviceATable: 1,
      isSaisieNom: 'true',
      delai: '90',
      delaiPopUp: null,
      couleurPrincipale: 'rouge',
      couleurSecondaire: 12,
      choixFormat: 'ROND',
      choixStyle: 7,
      infoArticle: 'yes',
      policePrincipale: 'Comic Sans',
      policeSecondaire: false,
    });
    const { save } = await openPage(record);
    expect(screen.getByLabelText('Nom de la borne')).toHaveValue('');
    expect(screen.getByLabelText('Nom du Restaurant')).toHaveValue('');
    expect(screen.getByLabelText('Numéro Siret')).toHaveValue('');
    for (const name of ['Commande sur place', 'Service à table', 'Saisie du nom client', 'Aide articles']) expect(switchNamed(name)).not.toBeChecked();
    expect(screen.queryByLabelText('Nom du support')).not.toBeInTheDocument();
    expect(stepper("Délai d'inactivité").getByText('120')).toBeInTheDocument();
    expect(stepper('Délai de la pop-up').getByText('15')).toBeInTheDocument();
    expect(radios('Format des cartes')[1]).toHaveClass('format-box-selected');
    expect(radios('Style des cartes')[1]).toHaveClass('format-box-selected');
    expect(fontSelect('Police principale')).toHaveDisplayValue('');
    expect(fontSelect('Police secondaire')).toHaveDisplayValue('Arial');
    // Untouched, the save sends what could be read and leaves the rest out.
    const body = await save();
    expect(body).toMatchObject({ policePrincipale: 'Comic Sans', couleurPrincipale: 'rouge', choixFormat: 'ROND' });
    for (const key of ['nomBorne', 'surplace', 'delai', 'couleurSecondaire', 'choixStyle', 'policeSecondaire']) expect(body).not.toHaveProperty(key);
  });

  it('"Borne principale" switches the screen at once, both ways, with every change kept', async () => {
    const { user, save } = await openPage(fullRecord({ bornePrincipal: true, nomBorne: 'Borne 1' }));
    await user.type(screen.getByLabelText('Nom du Restaurant'), '!');
    await user.type(screen.getByLabelText('Nom de la borne'), 'A');
    await user.click(switchNamed('Borne principale'));
    await screen.findByLabelText(/Adresse du Webservice de la borne principale/);
    expect(screen.queryByLabelText('Nom du Restaurant')).not.toBeInTheDocument();
    expect(screen.getByLabelText('Nom de la borne')).toHaveValue('Borne 1A');
    expect(switchNamed('Borne principale')).not.toBeChecked();
    await user.type(screen.getByLabelText('Nom de la borne'), 'B');
    await user.click(switchNamed('Borne principale'));
    expect(await screen.findByLabelText('Nom du Restaurant')).toHaveValue('Chez Test!');
    expect(switchNamed('Borne principale')).toBeChecked();
    expect(await save()).toMatchObject({ bornePrincipal: true, nomBorne: 'Borne 1AB', nomRestaurant: 'Chez Test!' });
  });

  it('a secondary kiosk without bornePrincipal shows the switch off and reaches the main screen', async () => {
    const { user, save } = await openPage(fullRecord({ bornePrincipal: undefined }));
    expect(switchNamed('Borne principale')).not.toBeChecked();
    await user.click(switchNamed('Borne principale'));
    expect(await screen.findByRole('button', { name: 'Traduction' })).toBeInTheDocument();
    expect(await save()).toMatchObject({ bornePrincipal: true });
  });
});
