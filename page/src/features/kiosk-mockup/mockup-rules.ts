// How the kiosk draws its configured look: card corners and pictures, and the font sizes that
// some fonts need to read at the same size as the others (font names compared exactly).

export const SAMPLE_TIME = '10h00';
export const SAMPLE_PRICE = '0.00€';
export const SAMPLE_COUNT = '0';

/** Only the rounded format rounds; any other value, or none, is square. */
export function cardRadius(formatCarte: string | undefined): number {
  return formatCarte === 'FORMAT_ARRONDI' ? 10 : 0;
}

/** Only the cut-out style shows the cut-out product; any other value shows the dish photograph. */
export function isCutOut(styleCarte: string | undefined): boolean {
  return styleCarte === 'IMAGES_SANS_FOND';
}

/** A font key as a CSS font family, falling back to the page's font when none carries the name. */
export function fontFamily(font: string | undefined): string | undefined {
  if (!font) return undefined;
  return `"${font.replace(/["\\]/g, '\\$&')}", Arial, Helvetica, sans-serif`;
}

/** Menu column: the page's own size unless the font needs another. */
export function menuFontSize(font: string | undefined): string | undefined {
  if (font === 'Karantina') return '25px';
  if (font === 'SweetSorrow') return '13px';
  return undefined;
}

export function menuHomePaddingTop(font: string | undefined): string | undefined {
  return font === 'Rustico' ? '4px' : undefined;
}

export function cardFontSize(font: string | undefined): string {
  if (font === 'Karantina') return '20px';
  if (font === 'SweetSorrow') return '13px';
  return '15px';
}

export function footerFontSize(font: string | undefined): string {
  if (font === 'Karantina') return '25px';
  if (font === 'SweetSorrow') return '10px';
  return '12px';
}

/** The article count glued to the kiosk's word for it, which carries its own leading space. */
export function footerCount(articles: string): string {
  return SAMPLE_COUNT + articles;
}
