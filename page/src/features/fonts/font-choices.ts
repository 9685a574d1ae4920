// The font keys the kiosk knows, the names shown for them, and which select offers each.

export interface FontChoice {
  key: string;
  shownAs: string;
  /** Offered for the secondary font as well as the main one. */
  secondary: boolean;
}

export const FONT_CHOICES: readonly FontChoice[] = [
  { key: 'Aria', shownAs: 'Aria', secondary: true },
  { key: 'Arial', shownAs: 'Arial', secondary: true },
  { key: 'Flame', shownAs: 'Flame', secondary: true },
  { key: 'Karantina', shownAs: 'Karantina', secondary: true },
  { key: 'Roboto', shownAs: 'Roboto', secondary: true },
  { key: 'Rustico', shownAs: 'Rustico', secondary: false },
  { key: 'SweetSorrow', shownAs: 'Sweet Sorrow', secondary: false },
  { key: 'Times New Roman', shownAs: 'Times New Roman', secondary: true },
];

export const MAIN_FONTS = FONT_CHOICES;
export const SECONDARY_FONTS = FONT_CHOICES.filter((choice) => choice.secondary);

/** Empty or absent shows "Arial" (without storing it); a key the select does not offer shows nothing. */
export function shownFont(stored: unknown, offered: readonly FontChoice[]): string {
  if (stored === undefined || stored === null || stored === '') return 'Arial';
  return offered.some((choice) => choice.key === stored) ? (stored as string) : '';
}
