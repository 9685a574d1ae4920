// The settings panels of the main screen, one row each, sized for a 1080 × 1920 portrait window.

import { CardFormatPanel } from '../../features/card-format/card-format-panel';
import { ColoursPanel } from '../../features/colours/colours-panel';
import { FontsPanel } from '../../features/fonts/fonts-panel';
import { ImagesPanel } from '../../features/images/images-panel';
import { KioskParametersPanel } from '../../features/kiosk-parameters/kiosk-parameters-panel';
import { OrderingPanels } from '../../features/ordering/ordering-panels';
import { RestaurantInfoPanel } from '../../features/restaurant-info/restaurant-info-panel';

export function SettingsColumn() {
  return (
    <div className="configuration-container">
      <KioskParametersPanel />
      <RestaurantInfoPanel />
      <ImagesPanel />
      <OrderingPanels />
      <ColoursPanel />
      <CardFormatPanel />
      <FontsPanel />
    </div>
  );
}
