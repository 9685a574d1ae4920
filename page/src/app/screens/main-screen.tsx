// The main kiosk's screen: settings on the left, preview and actions on the right.
// The terminal test's popup shows over every screen behind the password while the test is under way.

// The translation library comes with the screens behind the password (the first screen needs none).
import '../../lib/i18n';
import Grid from '@mui/material/Grid';
// The kiosk's fonts under their keys, for the fonts panel and the kiosk mock-up; fetched with
// this screen, after the password.
import '../../lib/fonts/page-fonts.css';
import { TerminalTestPopup } from '../../features/technical-parameters/terminal-test-popup';
import { PreviewColumn } from './preview-column';
import { SettingsColumn } from './settings-column';

export function MainScreen() {
  return (
    <>
      <Grid container columns={12} spacing={0} className="app-main">
        <Grid size={7.5}>
          <SettingsColumn />
        </Grid>
        <Grid size={4.5}>
          <PreviewColumn />
        </Grid>
      </Grid>
      <TerminalTestPopup />
    </>
  );
}
