// The page's last resort: a render error anywhere below shows a popup in the common look, from
// which the user reloads the page (the record is read again) or quits, instead of a blank window.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Popup, PopupButtons, PopupMessage } from '../components/popup';
import { t } from '../lib/i18n/first-screen';
import { quit } from '../lib/quit';

interface Props {
  children: ReactNode;
  /** Reloads the page; the browser's own by default. */
  reload?: () => void;
}

export class PageErrorBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('Page render error:', error, info.componentStack);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    const reload = this.props.reload ?? (() => window.location.reload());
    // The first screen's texts: the translation library may be what failed to load.
    return (
      <main className="app-container">
        <Popup title={t('popup.erreur.titre')}>
          <PopupMessage tone="echec" text={t('popup.erreur.message')} />
          <PopupButtons>
            <button type="button" className="popup-leave" onClick={reload}>
              {t('popup.erreur.recharger')}
            </button>
            <button type="button" className="popup-return" onClick={quit}>
              {t('popup.quitter')}
            </button>
          </PopupButtons>
        </Popup>
      </main>
    );
  }
}
