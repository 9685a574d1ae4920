// The settings panels of the main screen, one row each, sized for a 1080 × 1920 portrait window.

import { PanelPlaceholder } from '../../components/panel-placeholder';
import { ImagesPanel } from '../../features/images/images-panel';

export function SettingsColumn() {
  return (
    <div className="configuration-container">
      <PanelPlaceholder name="KioskParametersPanel" />
      <PanelPlaceholder name="RestaurantInfoPanel" />
      <ImagesPanel />
      <PanelPlaceholder name="OrderingPanels" />
      <PanelPlaceholder name="ColoursPanel" />
      <PanelPlaceholder name="CardFormatPanel" />
      <PanelPlaceholder name="FontsPanel" />
    </div>
  );
}
