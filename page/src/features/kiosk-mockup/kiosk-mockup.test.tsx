import { act, render, screen, waitFor } from '@testing-library/react';
import { Profiler } from 'react';
import { describe, expect, it, vi } from 'vitest';
import '../../lib/i18n';
import { ConfigurationProvider } from '../../app/providers/configuration-provider';
import type { PageState } from '../../lib/page-store';
import { usePageState } from '../../test/page-store';
import { fakeHost, fakeService, fullRecord, json, recordRead } from '../../test/fakes';
import { BANNER_INTERVAL_MS, BANNER_SLIDE_MS, BannerCarousel } from './banner-carousel';
import { KioskMockup } from './kiosk-mockup';
import { cardFontSize, cardRadius, footerCount, footerFontSize, isCutOut, menuFontSize, menuHomePaddingTop } from './mockup-rules';

describe('kiosk drawing rules', () => {
  it.each([
    ['FORMAT_ARRONDI', 10],
    ['FORMAT_CARRE', 0],
    ['format_arrondi', 0],
    ['', 0],
    [undefined, 0],
  ])('cards of format %j have corners of %i px', (format, radius) => {
    expect(cardRadius(format)).toBe(radius);
  });

  it.each([
    ['IMAGES_SANS_FOND', true],
    ['IMAGES_AVEC_FOND', false],
    ['AUTRE', false],
    [undefined, false],
  ])('style %j shows the cut-out product: %s', (style, cutOut) => {
    expect(isCutOut(style)).toBe(cutOut);
  });

  it.each([
    // font, menu, menu home padding, cards, footer
    ['Karantina', '25px', undefined, '20px', '25px'],
    ['SweetSorrow', '13px', undefined, '13px', '10px'],
    ['Rustico', undefined, '4px', '15px', '12px'],
    ['karantina', undefined, undefined, '15px', '12px'],
    ['Roboto', undefined, undefined, '15px', '12px'],
    [undefined, undefined, undefined, '15px', '12px'],
  ])('font %j: menu %j (home padding %j), cards %s, footer %s', (font, menu, padding, cards, footer) => {
    expect(menuFontSize(font)).toBe(menu);
    expect(menuHomePaddingTop(font)).toBe(padding);
    expect(cardFontSize(font)).toBe(cards);
    expect(footerFontSize(font)).toBe(footer);
  });

  it.each([
    [' articles', '0 articles'],
    ['articles', '0articles'],
    ['', '0'],
  ])('the footer count glues 0 to %j', (word, shown) => {
    expect(footerCount(word)).toBe(shown);
  });
});

type State = PageState;
let state: State;
function Probe() {
  state = usePageState();
  return null;
}

async function renderMockup(record: Record<string, unknown> = {}, { bandeau64b = ['QjE='], logo64b = 'TE9HTw==' } = {}) {
  fakeService({ load: () => json(fullRecord(record)) });
  const host = fakeHost({
    get_carrousel: (args) => (String(args.images) === String(fullRecord(record).imagesBandeau) ? bandeau64b : ['QzE=', 'QzI=']),
    get_logo: () => logo64b,
  });
  const view = render(
    <ConfigurationProvider>
      <KioskMockup />
      <Probe />
    </ConfigurationProvider>,
  );
  await recordRead(host);
  await waitFor(() => expect(state.logo64b).toBe(logo64b));
  const q = (selector: string) => view.container.querySelector<HTMLElement>(selector)!;
  const all = (selector: string) => [...view.container.querySelectorAll<HTMLElement>(selector)];
  return { q, all };
}

describe('KioskMockup', () => {
  it('follows the colours, fonts and card settings at once', async () => {
    const { q, all } = await renderMockup({ couleurPrincipale: '#112233', couleurSecondaire: '#445566', choixFormat: 'FORMAT_ARRONDI' });
    const painted = ['.borne-header-container', '.borne-menu-container', '.borne-footer-container'];
    for (const part of painted) expect(q(part).style.background).toBe('rgb(17, 34, 51)');
    expect(q('.borne-filtre-tag').style.color).toBe('rgb(68, 85, 102)');
    expect(q('.borne-filtre-tag-selectionne').style.background).toBe('rgb(68, 85, 102)');
    expect(all('.borne-articles-article').map((card) => parseFloat(card.style.borderRadius))).toEqual([10, 10, 10]);

    act(() => {
      state.setCouleurPrincipale('#abcdef');
      state.setCouleurSecondaire('#010203');
      state.setPolicePrincipale('Karantina');
      state.setPoliceSecondaire('SweetSorrow');
      state.setFormatCarte('AUTRE');
    });
    for (const part of painted) expect(q(part).style.background).toBe('rgb(171, 205, 239)');
    for (const price of all('.borne-articles-article-info')) expect(price.style.color).toBe('rgb(1, 2, 3)');
    expect(q('.borne-filtre-tag').style.color).toBe('rgb(1, 2, 3)');
    expect(all('.borne-articles-article').map((card) => parseFloat(card.style.borderRadius))).toEqual([0, 0, 0]);
    expect(q('.borne-articles-article').style.fontFamily).toBe('"Karantina", Arial, Helvetica, sans-serif');
    expect(q('.borne-articles-article').style.fontSize).toBe('20px');
    expect(q('.borne-footer-container').style.fontSize).toBe('25px');
    expect(q('.borne-menu-container').style.fontFamily).toBe('"SweetSorrow", Arial, Helvetica, sans-serif');
    expect(q('.borne-menu-container').style.fontSize).toBe('13px');
    expect(q('.borne-filtre-container').style.fontFamily).toBe('"Karantina", Arial, Helvetica, sans-serif');
    // The header uses no configured font.
    expect(q('.borne-header-container').style.fontFamily).toBe('');
  });

  it('draws colours stored without "#" as the colours they stand for, and leaves the stored text alone', async () => {
    const { q, all } = await renderMockup({ couleurPrincipale: '112233', couleurSecondaire: 'ABC' });
    for (const part of ['.borne-header-container', '.borne-menu-container', '.borne-footer-container']) expect(q(part).style.background).toBe('rgb(17, 34, 51)');
    expect(q('.borne-filtre-tag').style.color).toBe('rgb(170, 187, 204)');
    expect(q('.borne-filtre-tag-selectionne').style.background).toBe('rgb(170, 187, 204)');
    expect(q('.borne-filtre-tag-selectionne').style.color).toBe('');
    for (const price of all('.borne-articles-article-info')) expect(price.style.color).toBe('rgb(170, 187, 204)');
    expect([state.couleurPrincipale, state.couleurSecondaire]).toEqual(['112233', 'ABC']);
  });

  it('draws the cut-out product centred, or the faded dish aligned to the start for any other style', async () => {
    const { q, all } = await renderMockup({ choixStyle: 'IMAGES_SANS_FOND', infoArticle: true });
    expect(q('.borne-articles-article img').getAttribute('src')).toMatch(/sample-product/);
    expect(q('.borne-articles-article')).toHaveClass('borne-article-centre');
    expect(screen.getAllByTestId('borne-article-info-icon')).toHaveLength(3);
    for (const style of ['IMAGES_AVEC_FOND', 'AUTRE', undefined]) {
      act(() => {
        state.setStyleCarte(style);
        state.setInfoArticle(false);
      });
      for (const picture of all('.borne-articles-article img')) {
        expect(picture.getAttribute('src')).toMatch(/sample-dish/);
        expect(picture).toHaveClass('borne-article-image-fondue');
      }
      expect(q('.borne-articles-article')).toHaveClass('borne-article-debut');
      expect(screen.queryAllByTestId('borne-article-info-icon')).toHaveLength(0);
    }
  });

  it('shows the fixed samples, the logo, the kiosk texts and the banner', async () => {
    const { q, all } = await renderMockup({
      traduction: { commande: { choixarticle: 'Que désirez-vous ?' }, panierbar: { articles: ' articles', consulter: 'Voir ma commande' } },
    });
    expect(q('.borne-header-heure')).toHaveTextContent('10h00');
    expect(q('.borne-header-logo img')).toHaveAttribute('src', 'data:image/png;base64,TE9HTw==');
    expect(q('.borne-filtre-titre')).toHaveTextContent('Que désirez-vous ?');
    expect(all('.borne-footer-menu span').map((span) => span.textContent)).toEqual(['0 articles', 'Voir ma commande', '0.00€']);
    expect(all('.borne-articles-article-titre').map((title) => title.textContent)).toEqual(['Article 1', 'Article 2', 'Article 3']);
    expect(all('.borne-menu-container > div').map((row) => row.textContent)).toEqual(['Accueil', 'MENU 1', 'MENU 2', '']);
    expect(all('.borne-carrousel-slide img').map((img) => img.getAttribute('src'))).toEqual(['data:image;base64,QjE=']);
  });

  it('draws missing colours, texts, logo and banner as empty places', async () => {
    const { q, all } = await renderMockup(
      { couleurPrincipale: undefined, couleurSecondaire: '', traduction: undefined, policePrincipale: undefined },
      { bandeau64b: [], logo64b: '' },
    );
    expect(q('.borne-header-container').style.background).toBe('');
    expect(q('.borne-footer-container').style.background).toBe('');
    // Both tags and the prices in the page's text colour: no white text on nothing.
    expect(q('.borne-filtre-tag').style.color).toBe('');
    expect(q('.borne-filtre-tag-selectionne').style.background).toBe('');
    expect(q('.borne-filtre-tag-selectionne').style.color).toBe('inherit');
    expect(q('.borne-articles-article-info').style.color).toBe('');
    expect(q('.borne-articles-article').style.fontFamily).toBe('');
    expect(q('.borne-header-logo img')).not.toHaveAttribute('src');
    expect(all('.borne-carrousel-slide')).toHaveLength(0);
    expect(all('.borne-footer-menu span').map((span) => span.textContent)).toEqual(['0', '', '0.00€']);
    expect(q('.borne-filtre-titre')).toHaveTextContent('');
  });
});

describe('BannerCarousel', () => {
  it('turns every five seconds with a half-second slide and wraps to the first image; a sibling is not redrawn', () => {
    vi.useFakeTimers();
    try {
      const siblingRenders = vi.fn();
      const { container, rerender } = render(
        <>
          <Profiler id="sibling" onRender={siblingRenders}>
            <div />
          </Profiler>
          <BannerCarousel images={['QQ==', 'Qg==', 'Qw==']} />
        </>,
      );
      const track = () => container.querySelector<HTMLElement>('.borne-carrousel-track')!;
      siblingRenders.mockClear();
      expect(track().dataset.position).toBe('0');
      const positions: string[] = [];
      for (let turn = 0; turn < 4; turn++) {
        // Still for the whole interval, then a slide of exactly half a second.
        act(() => vi.advanceTimersByTime(BANNER_INTERVAL_MS - (turn === 0 ? 0 : BANNER_SLIDE_MS) - 1));
        expect(track().style.transition).toBe('none');
        act(() => vi.advanceTimersByTime(1));
        expect(track().style.transition).toBe(`transform ${BANNER_SLIDE_MS}ms ease-in-out`);
        act(() => vi.advanceTimersByTime(BANNER_SLIDE_MS));
        expect(track().style.transition).toBe('none');
        positions.push(track().dataset.position!);
      }
      expect(positions).toEqual(['1', '2', '0', '1']);
      expect(siblingRenders).not.toHaveBeenCalled();

      // A banner shortened under the current position starts again at the first image.
      rerender(
        <>
          <Profiler id="sibling" onRender={siblingRenders}>
            <div />
          </Profiler>
          <BannerCarousel images={['QQ==']} />
        </>,
      );
      act(() => vi.advanceTimersByTime(3 * BANNER_INTERVAL_MS));
      expect(track().style.transform).toBe('translateX(-0%)');
      expect(container.querySelectorAll('.borne-carrousel-slide')).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });
});
