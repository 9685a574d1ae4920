// What "Tester l'impression" sends: the restaurant as it stands in the page, then the page clock's
// date and time written the French way.

const DATE = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: '2-digit', year: 'numeric' });
// h23, not hour12: false, which some engines write as "24:05:07" just after midnight.
const TIME = new Intl.DateTimeFormat('fr-FR', { hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23' });

/**
 * The `data` list of `test_ticket`. An absent name or address goes as the empty text: the command
 * takes texts only, and a new kiosk's record may hold neither, yet its ticket must still print.
 */
export function ticketData(nomRestaurant: string | undefined, adresseRestaurant: string | undefined, now: Date): string[] {
  return [nomRestaurant ?? '', adresseRestaurant ?? '', DATE.format(now), TIME.format(now)];
}
