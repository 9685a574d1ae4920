// The settings panels of the main screen, one row each, sized for a 1080 × 1920 portrait window.

import { PanelPlaceholder } from '../../components/panel-placeholder';

export function SettingsColumn() {
  return (
    <div className="configuration-container">
      <PanelPlaceholder name="KioskParametersPanel" />
      <PanelPlaceholder name="RestaurantInfoPanel" />
      <PanelPlaceholder name="ImagesPanel" />
      <PanelPlaceholder name="OrderingPanels" />
      <PanelPlaceholder name="ColoursPanel" />
      <PanelPlaceholder name="CardFormatPanel" />
      <PanelPlaceholder name="FontsPanel" />
    </div>
  );
}
