// "Tester l'impression": one ticket at a time; the outcome goes to the console only.

import { callCommand } from '../../lib/call-command';
import { usePage } from '../../lib/state/page-store-context';
import { useOneAtATime } from '../../lib/use-one-at-a-time';
import { ticketData } from './ticket-data';

export function useTicketTest(): { underWay: boolean; start: () => void } {
  const { nomRestaurant, adresseRestaurant } = usePage('nomRestaurant', 'adresseRestaurant');
  const { run, busy } = useOneAtATime(() =>
    callCommand('test_ticket', { data: ticketData(nomRestaurant, adresseRestaurant, new Date()) }).catch((failure) => console.error(failure)),
  );
  return { underWay: busy, start: run };
}
