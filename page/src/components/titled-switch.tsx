// A switch drawn at twice its size under (or beside) its section title, which names it.

import { useId, type ReactNode } from 'react';
import Switch from '@mui/material/Switch';
import { SectionTitle } from './section-title';
import './titled-switch.css';

interface TitledSwitchProps {
  title: string;
  icon: ReactNode;
  /** On only for true: false, absent or a value of the wrong kind show it off. */
  checked: unknown;
  onChange: (on: boolean) => void;
  className: string;
  titleClassName?: string;
  switchClassName?: string;
}

export function TitledSwitch({ title, icon, checked, onChange, className, titleClassName, switchClassName = 'service-switch' }: TitledSwitchProps) {
  const titleId = useId();
  return (
    <div className={className}>
      <SectionTitle id={titleId} text={title} icon={icon} className={titleClassName} />
      <Switch
        className={switchClassName}
        checked={checked === true}
        onChange={(_, on) => onChange(on)}
        slotProps={{ input: { 'aria-labelledby': titleId } }}
      />
    </div>
  );
}
