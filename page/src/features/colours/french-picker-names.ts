// The colour picker names its two areas in English ("Color", "Hue", "Saturation 50%, Brightness
// 50%") and takes no props for them. Once it has drawn, its areas get their French names, and a
// value text it writes again in English is written again in French.

import { useLayoutEffect, type RefObject } from 'react';

export interface PickerNames {
  /** The saturation and brightness area. */
  saturation: string;
  /** The hue bar. */
  hue: string;
  /** The area's value, from the percentages the picker writes. */
  value: (saturation: string, brightness: string) => string;
}

const ENGLISH_VALUE = /^Saturation (\d+)%, Brightness (\d+)%$/;

export function useFrenchPickerNames(picker: RefObject<HTMLElement | null>, names: PickerNames): void {
  const { saturation, hue, value } = names;
  useLayoutEffect(() => {
    const root = picker.current;
    const area = root?.querySelector<HTMLElement>('.react-colorful__saturation [role="slider"]');
    const bar = root?.querySelector<HTMLElement>('.react-colorful__hue [role="slider"]');
    if (!area || !bar) return;
    const translate = () => {
      const english = ENGLISH_VALUE.exec(area.getAttribute('aria-valuetext') ?? '');
      if (english) area.setAttribute('aria-valuetext', value(english[1], english[2]));
    };
    area.setAttribute('aria-label', saturation);
    bar.setAttribute('aria-label', hue);
    translate();
    // Only the value text changes as the picker moves; its names are written once.
    const observer = new MutationObserver(translate);
    observer.observe(area, { attributes: true, attributeFilter: ['aria-valuetext'] });
    return () => observer.disconnect();
  }, [picker, saturation, hue, value]);
}
