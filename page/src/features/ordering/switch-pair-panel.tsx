// Two yes/no values of the page side by side, each a titled switch: the loyalty questions and the
// ways to pay are drawn alike, `${kind}-container` holding two `${kind}-saisie`.

import type { ReactNode } from 'react';
import { TitledSwitch } from '../../components/titled-switch';
import { setterName, type PageValues } from '../../lib/page-store';
import { usePage } from '../../lib/state/page-store-context';

type YesNoValue = { [K in keyof PageValues]-?: NonNullable<PageValues[K]> extends boolean ? K : never }[keyof PageValues];

export interface PairedSwitch {
  value: YesNoValue;
  title: string;
  icon: ReactNode;
}

function ValueSwitch({ className, value, title, icon }: PairedSwitch & { className: string }) {
  const { [value]: checked, [setterName(value)]: onChange } = usePage(value, setterName(value));
  return <TitledSwitch className={className} title={title} icon={icon} checked={checked} onChange={onChange} />;
}

export function SwitchPairPanel({ kind, switches }: { kind: string; switches: [PairedSwitch, PairedSwitch] }) {
  return (
    <div className={`${kind}-container`}>
      {switches.map((paired) => (
        <ValueSwitch key={paired.value} className={`${kind}-saisie`} {...paired} />
      ))}
    </div>
  );
}
