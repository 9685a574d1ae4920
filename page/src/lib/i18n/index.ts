// The page's message catalogue: one language, French, loaded synchronously with the screens behind
// the password (the first screen reads its texts through first-screen.ts).

import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';
import fr from './fr.json';

void i18n.use(initReactI18next).init({
  lng: 'fr',
  fallbackLng: false,
  resources: { fr: { translation: fr } },
  initAsync: false,
  // React escapes what it renders; the catalogue's {{profil}} goes in as it came.
  interpolation: { escapeValue: false },
  returnNull: false,
});

export default i18n;
