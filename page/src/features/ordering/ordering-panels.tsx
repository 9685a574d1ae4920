// How the kiosk takes orders: kinds of order, customer questions, ways to pay and delays.

import { DelaysPanel } from './delays-panel';
import { LoyaltyPanel } from './loyalty-panel';
import { PaymentPanel } from './payment-panel';
import { ServicesPanel } from './services-panel';
import '../../components/panel-layout.css';
import './ordering-panels.css';

export function OrderingPanels() {
  return (
    <section className="panel panel-fill parametres-container">
      <ServicesPanel />
      <LoyaltyPanel />
      <PaymentPanel />
      <DelaysPanel />
    </section>
  );
}
