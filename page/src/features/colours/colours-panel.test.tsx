import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import '../../lib/i18n';
import { renderWithStore } from '../../test/page-store';
import { ColoursPanel } from './colours-panel';

// One step of the picker's brightness with the keyboard (the picker moves 5 % per arrow press).
function brighten(slider: HTMLElement) {
  fireEvent.keyDown(slider, { key: 'ArrowUp', keyCode: 38, which: 38 });
}

function renderPanel(couleurPrincipale: unknown, couleurSecondaire: unknown = '#123456') {
  const setCouleurPrincipale = vi.fn();
  const setCouleurSecondaire = vi.fn();
  renderWithStore(<ColoursPanel />, {
    couleurPrincipale: couleurPrincipale as string | undefined,
    setCouleurPrincipale,
    couleurSecondaire: couleurSecondaire as string | undefined,
    setCouleurSecondaire,
  });
  const main = screen.getByRole('slider', { name: 'Couleur principale : saturation et luminosité' });
  const secondary = screen.getByRole('slider', { name: 'Couleur secondaire : saturation et luminosité' });
  return { main, secondary, setCouleurPrincipale, setCouleurSecondaire };
}

const channels = (hex: string) => [1, 3, 5].map((start) => parseInt(hex.slice(start, start + 2), 16));

describe('ColoursPanel', () => {
  it('shows both titles and stores nothing before a movement', () => {
    const { setCouleurPrincipale, setCouleurSecondaire } = renderPanel('#abc');
    expect(screen.getByText('Couleur principale')).toBeInTheDocument();
    expect(screen.getByText('Couleur secondaire')).toBeInTheDocument();
    expect(setCouleurPrincipale).not.toHaveBeenCalled();
    expect(setCouleurSecondaire).not.toHaveBeenCalled();
  });

  it('reads every hexadecimal form of one colour alike and stores "#" and six lower-case digits', () => {
    const stored = new Set<string>();
    for (const form of ['#abc', 'abc', '#ABC', '#abcf', '#aabbcc', 'AABBCC', '#aabbcc80', 'aabbccff', ' #aabbcc ']) {
      const { main, setCouleurPrincipale } = renderPanel(form);
      brighten(main);
      expect(setCouleurPrincipale, form).toHaveBeenCalledTimes(1);
      const colour = setCouleurPrincipale.mock.calls[0][0] as string;
      expect(colour, form).toMatch(/^#[0-9a-f]{6}$/);
      stored.add(colour);
      cleanup();
    }
    // One colour read from every form, a shade brighter than #aabbcc.
    expect(stored.size).toBe(1);
    const [r, g, b] = channels([...stored][0]);
    expect(r).toBeGreaterThan(0xaa - 4);
    expect(r).toBeLessThan(0xaa + 24);
    expect(g).toBeGreaterThan(r);
    expect(b).toBeGreaterThan(g);
  });

  it('shows black for an absent colour or one that is not hexadecimal', () => {
    for (const bad of [undefined, '', 'red', '#12', '#ggg', 'rgb(1,2,3)', '#1234567', 42, null]) {
      const { main, setCouleurPrincipale } = renderPanel(bad);
      brighten(main);
      // Black a shade brighter: the same grey whatever the bad value was.
      expect(setCouleurPrincipale, String(bad)).toHaveBeenCalledWith('#0d0d0d');
      cleanup();
    }
  });

  it('names each picker and its two areas in French, also the value it moves to', async () => {
    const { main } = renderPanel('#000000');
    for (const title of ['Couleur principale', 'Couleur secondaire']) {
      const picker = screen.getByRole('group', { name: title });
      expect(within(picker).getAllByRole('slider').map((slider) => slider.getAttribute('aria-label'))).toEqual([
        `${title} : saturation et luminosité`,
        `${title} : teinte`,
      ]);
    }
    expect(main).toHaveAttribute('aria-valuetext', 'Saturation 0 %, luminosité 0 %');
    brighten(main);
    await waitFor(() => expect(main).toHaveAttribute('aria-valuetext', 'Saturation 0 %, luminosité 5 %'));
  });

  it('stores the moved picker only in its own value', () => {
    const { secondary, setCouleurPrincipale, setCouleurSecondaire } = renderPanel('#abcdef', '#000000');
    brighten(secondary);
    expect(setCouleurSecondaire).toHaveBeenCalledWith('#0d0d0d');
    expect(setCouleurPrincipale).not.toHaveBeenCalled();
  });
});
