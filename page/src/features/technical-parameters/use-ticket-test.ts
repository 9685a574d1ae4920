// "Tester l'impression": one ticket at a time; the outcome goes to the console only.

import { useRef, useState } from 'react';
import { callCommand } from '../../lib/call-command';
import { useRestaurant } from '../../lib/state/page-hooks';
import { ticketData } from './ticket-data';

export function useTicketTest(): { underWay: boolean; start: () => void } {
  const { nomRestaurant, adresseRestaurant } = useRestaurant();
  const [underWay, setUnderWay] = useState(false);
  // Checked synchronously, so two presses before the next render still send one ticket.
  const running = useRef(false);

  const start = () => {
    if (running.current) return;
    running.current = true;
    setUnderWay(true);
    const data = ticketData(nomRestaurant, adresseRestaurant, new Date());
    callCommand('test_ticket', { data })
      .catch((failure) => console.error(failure))
      .finally(() => {
        running.current = false;
        setUnderWay(false);
      });
  };

  return { underWay, start };
}
