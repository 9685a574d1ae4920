import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useEffect } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import '../../lib/i18n';
import fr from '../../lib/i18n/fr.json';
import { ConfigurationProvider } from '../../app/providers/configuration-provider';
import { usePage } from '../../lib/state/page-store-context';
import { fakeHost, fakeService, fullRecord, json, recordRead } from '../../test/fakes';
import { openLoggedIn } from '../../test/render-page';
import { TextsEditor } from './texts-editor';
import seed from '../../../../tools/config-service/seed.json';

const SEEDED = seed.traduction;

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

/** The editor alone over the shared state, opened as the "Traduction" button does; `state()` reads that state. */
async function renderEditor(traduction: unknown) {
  fakeService({ load: () => json(fullRecord({ traduction })) });
  const host = fakeHost({ get_carrousel: () => [], get_logo: () => '' });
  const seen: { traduction?: unknown; openTraduction?: boolean } = {};
  function Probe() {
    const { traduction: current, openTraduction, setOpenTraduction } = usePage('traduction', 'openTraduction', 'setOpenTraduction');
    useEffect(() => setOpenTraduction(true), [setOpenTraduction]);
    seen.traduction = current;
    seen.openTraduction = openTraduction;
    return null;
  }
  const user = userEvent.setup();
  render(
    <ConfigurationProvider>
      <TextsEditor />
      <Probe />
    </ConfigurationProvider>,
  );
  await recordRead(host);
  await waitFor(() => expect(seen.openTraduction).toBe(true));
  return { user, state: () => seen };
}

const field = (label: string, index = 0) => screen.getAllByLabelText(label)[index] as HTMLInputElement;
const returnButton = () => screen.getByRole('button', { name: 'Retour' });

describe('TextsEditor', () => {
  it('shows the 61 texts in their blocks, in display order, with their catalogue labels', async () => {
    await renderEditor(SEEDED);
    const titles = screen.getAllByRole('heading', { level: 2 }).map((heading) => heading.textContent);
    expect(titles).toEqual([
      "Menu d'accueil", 'Commandes', 'Articles', 'Barre du panier', 'Code promo', 'Suggestions', 'Validation', 'Paiement',
      'Pages invalides', 'Inactivité', 'Choix du type de commande', 'Panier', 'Notifications',
    ]);
    const inputs = screen.getAllByRole('textbox') as HTMLInputElement[];
    expect(inputs).toHaveLength(61);
    // Every field shows the seeded text at its label's path, and every label is the catalogue's.
    const labels = (fr as { traduction: Record<string, unknown> }).traduction;
    const byLabel = new Map<string, string[]>();
    const walk = (node: unknown, path: string[]) => {
      if (typeof node === 'string') byLabel.set(node, [...(byLabel.get(node) ?? []), path.join('.')]);
      else for (const [member, child] of Object.entries(node as object)) walk(child, [...path, member]);
    };
    walk(labels, []);
    const read = (path: string) => path.split('.').reduce<unknown>((node, member) => (node as Record<string, unknown>)[member], SEEDED);
    const block = screen.getByRole('region', { name: 'Notifications' });
    expect(within(block).getAllByRole('textbox')).toHaveLength(10);
    expect(within(block).getByLabelText('Message de notification lorsque le code promo entré est déjà actif')).toHaveValue('Ce code promo est déjà actif');
    const shown = inputs.map((input) => input.value);
    const expected = inputs.map((input) => {
      const label = document.querySelector(`label[for="${input.id}"]`)!.textContent!;
      const paths = byLabel.get(label)!.filter((path) => !path.startsWith('titre.'));
      return paths.map((path) => read(path) as string);
    });
    shown.forEach((value, index) => expect(expected[index]).toContain(value));
    expect(new Set(shown).size).toBe(61);
  });

  it('publishes every keystroke at the text’s path and leaves unknown members untouched', async () => {
    const traduction = { ...SEEDED, inconnu: { garde: 'oui', liste: [1, 'deux'] }, panierbar: { ...SEEDED.panierbar, autre: 'x' } };
    const { user, state } = await renderEditor(traduction);
    await user.type(field('Nom des articles'), ' !');
    expect(state().traduction).toEqual({ ...traduction, panierbar: { articles: ' article(s) !', consulter: 'Voir mon panier', autre: 'x' } });
    await user.clear(field('Titre de la page'));
    expect((state().traduction as typeof SEEDED).choixtypecommande.titrepage).toBe('');
    expect((state().traduction as { inconnu: unknown }).inconnu).toEqual(traduction.inconnu);
  });

  it('closes at once when no text is empty', async () => {
    const { user, state } = await renderEditor(SEEDED);
    await user.click(returnButton());
    expect(state().openTraduction).toBe(false);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('lists the empty texts in delivered order and closes on OK, the texts left as they are', async () => {
    const cases: { name: string; traduction: unknown; edit?: [string, number][]; message: string }[] = [
      {
        name: 'spaces only, two groups in delivered order',
        traduction: { commande: SEEDED.commande, validation: { ...SEEDED.validation, retour: '   ' }, accueil: { titre: '' } },
        message: "Bouton pour revenir à l'accueil, Titre de la page d'accueil",
      },
      {
        name: 'the same label twice, emptied in the editor',
        traduction: SEEDED,
        edit: [['Titre de la fenêtre', 1], ['Titre de la fenêtre', 0]],
        message: 'Titre de la fenêtre, Titre de la fenêtre',
      },
      {
        name: 'an unknown member and a number',
        traduction: { ...SEEDED, accueil: { titre: 7 }, promo: { bandeau: '' } },
        message: 'traduction.promo.bandeau',
      },
    ];
    for (const { name, traduction, edit = [], message } of cases) {
      const { user, state } = await renderEditor(traduction);
      for (const [label, index] of edit) await user.clear(field(label, index));
      const before = state().traduction;
      await user.click(returnButton());
      const popup = screen.getByRole('dialog', { name: 'Champs vides' });
      expect(within(popup).getByText('Les champs suivants sont vides :'), name).toHaveClass('popup-status-avertissement');
      expect(within(popup).getByText(message), name).toBeInTheDocument();
      expect(state().openTraduction, name).toBe(true);
      await user.click(within(popup).getByRole('button', { name: 'OK' }));
      expect(state().openTraduction, name).toBe(false);
      expect(state().traduction, name).toBe(before);
      document.body.innerHTML = '';
    }
  });

  it('shows missing or broken groups empty; an edit creates only the group it needs', async () => {
    const cases: { name: string; traduction: unknown; label: string; after: unknown }[] = [
      { name: 'no kiosk texts', traduction: undefined, label: "Titre de la page d'accueil", after: { accueil: { titre: 'A' } } },
      { name: 'kiosk texts not an object', traduction: 'textes', label: 'Nom des articles', after: { panierbar: { articles: 'A' } } },
      {
        name: 'missing sub-group',
        traduction: { notification: { article: { ajout: 'Ajouté' } } },
        label: 'Message de notification lorsque le code promo est invalide',
        after: { notification: { article: { ajout: 'Ajouté' }, codepromo: { invalide: 'A' } } },
      },
      {
        name: 'group of the wrong type, texts as number and null',
        traduction: { commande: 3, accueil: { titre: null }, panierbar: { articles: 12 } },
        label: 'Message de filtre des articles',
        after: { commande: { choixarticle: 'A' }, accueil: { titre: null }, panierbar: { articles: 12 } },
      },
    ];
    for (const { name, traduction, label, after } of cases) {
      const { user, state } = await renderEditor(traduction);
      const inputs = screen.getAllByRole('textbox') as HTMLInputElement[];
      expect(inputs.filter((input) => input.value !== '').map((input) => input.value), name).toEqual(
        name === 'missing sub-group' ? ['Ajouté'] : [],
      );
      expect(state().traduction, name).toEqual(traduction);
      await user.type(field(label), 'A');
      expect(state().traduction, name).toEqual(after);
      document.body.innerHTML = '';
    }
  });
});

describe('the texts editor in the page', () => {
  it('keeps edits and unknown members through the warning and saves them', async () => {
    const traduction = { ...SEEDED, inconnu: { garde: 'oui' } };
    const { user, service } = await openLoggedIn(fullRecord({ traduction }));
    await user.click(await screen.findByRole('button', { name: 'Traduction' }));
    await user.type(await screen.findByLabelText('Nom des articles'), ' !');
    await user.clear(field('Bouton de validation'));
    await user.click(returnButton());
    const popup = screen.getByRole('dialog', { name: 'Champs vides' });
    expect(within(popup).getByText('Bouton de validation')).toBeInTheDocument();
    await user.click(within(popup).getByRole('button', { name: 'OK' }));
    await user.click(await screen.findByRole('button', { name: 'Sauvegarder et quitter' }));
    await waitFor(() => expect(service.sent('PUT')).toHaveLength(1));
    expect(JSON.parse(service.sent('PUT')[0].body!).traduction).toEqual({
      ...traduction,
      panierbar: { ...SEEDED.panierbar, articles: ' article(s) !' },
      dialogcodepromo: { ...SEEDED.dialogcodepromo, valider: '' },
    });
    // Reopened, the editor shows the current texts and no warning.
    await user.click(within(screen.getByRole('dialog', { name: 'Sauvegarde de la configuration' })).getByRole('button', { name: 'Retour' }));
    await user.click(screen.getByRole('button', { name: 'Traduction' }));
    expect(field('Nom des articles')).toHaveValue(' article(s) !');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await act(async () => {});
  });
});
