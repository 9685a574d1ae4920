import { describe, expect, it } from 'vitest';
import { ticketData } from './ticket-data';

describe('ticketData', () => {
  it('sends the restaurant (an absent name or address as the empty text), then the date and the 24-hour time written the French way', () => {
    const cases: [string | undefined, string | undefined, Date, string[]][] = [
      ['Chez Test', '1 rue du Test', new Date(2025, 1, 3, 9, 5, 7), ['Chez Test', '1 rue du Test', '03/02/2025', '09:05:07']],
      ['', '', new Date(2025, 11, 31, 23, 59, 59), ['', '', '31/12/2025', '23:59:59']],
      [undefined, 'Quai', new Date(2026, 0, 1, 0, 15, 0), ['', 'Quai', '01/01/2026', '00:15:00']],
      ['Nom', undefined, new Date(2024, 1, 29, 12, 0, 0), ['Nom', '', '29/02/2024', '12:00:00']],
    ];
    for (const [nom, adresse, now, data] of cases) expect(ticketData(nom, adresse, now), String(now)).toEqual(data);
  });
});
