// "Tester l'impression": one ticket at a time; the outcome goes to the console only.

import { useCallback, useRef, useState } from 'react';
import { callCommand } from '../../lib/call-command';
import { useRestaurant } from '../../lib/state/restaurant-context';
import { ticketData } from './ticket-data';

export function useTicketTest(): { underWay: boolean; start: () => void } {
  const { nomRestaurant, adresseRestaurant } = useRestaurant();
  const [underWay, setUnderWay] = useState(false);
  const running = useRef(false);
  const restaurant = useRef({ nomRestaurant, adresseRestaurant });
  restaurant.current = { nomRestaurant, adresseRestaurant };

  const start = useCallback(() => {
    if (running.current) return;
    running.current = true;
    setUnderWay(true);
    const data = ticketData(restaurant.current.nomRestaurant, restaurant.current.adresseRestaurant, new Date());
    callCommand('test_ticket', { data })
      .catch((failure) => console.error(failure))
      .finally(() => {
        running.current = false;
        setUnderWay(false);
      });
  }, []);

  return { underWay, start };
}
