// The kiosk's main and secondary colours, each on a hexadecimal picker without transparency.

import { memo, useCallback, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { HexColorPicker } from 'react-colorful';
import { SectionTitle } from '../../components/section-title';
import { usePage } from '../../lib/state/page-store-context';
import { readColour } from '../../lib/colour-value';
import { useFrenchPickerNames } from './french-picker-names';
import '../../components/panel-layout.css';
import './colours-panel.css';

// Memoised: a drag on one picker redraws that picker only, not its neighbour.
const ColourColumn = memo(function ColourColumn({ title, colour, onChange }: { title: string; colour: unknown; onChange: (colour: string) => void }) {
  const { t } = useTranslation();
  const picker = useRef<HTMLDivElement>(null);
  const names = useMemo(
    () => ({
      saturation: t('configuration.couleursrestaurant.zonesaturation', { couleur: title }),
      hue: t('configuration.couleursrestaurant.zoneteinte', { couleur: title }),
      value: (saturation: string, luminosite: string) => t('configuration.couleursrestaurant.valeursaturation', { saturation, luminosite }),
    }),
    [t, title],
  );
  useFrenchPickerNames(picker, names);
  return (
    <div className="couleurs-couleur">
      <SectionTitle text={title} />
      <div ref={picker}>
        <HexColorPicker color={readColour(colour)} onChange={onChange} aria-label={title} role="group" />
      </div>
    </div>
  );
});

export function ColoursPanel() {
  const { t } = useTranslation();
  const { couleurPrincipale, setCouleurPrincipale, couleurSecondaire, setCouleurSecondaire } = usePage(
    'couleurPrincipale', 'setCouleurPrincipale', 'couleurSecondaire', 'setCouleurSecondaire',
  );
  // The picker hands out "#" and six lower-case digits already; lower-cased again so the stored
  // form never depends on the picker's version.
  const storeMain = useCallback((colour: string) => setCouleurPrincipale(colour.toLowerCase()), [setCouleurPrincipale]);
  const storeSecondary = useCallback((colour: string) => setCouleurSecondaire(colour.toLowerCase()), [setCouleurSecondaire]);
  return (
    <section className="panel panel-fill panel-row couleurs-container">
      <ColourColumn title={t('configuration.couleursrestaurant.couleurprincipale')} colour={couleurPrincipale} onChange={storeMain} />
      <ColourColumn title={t('configuration.couleursrestaurant.couleursecondaire')} colour={couleurSecondaire} onChange={storeSecondary} />
    </section>
  );
}
