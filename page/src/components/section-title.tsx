// A panel's section title: an optional icon before a bold, underlined grey text.

import type { ReactNode } from 'react';

export function SectionTitle({ text, icon, id, className = 'configuration-titre' }: { text: string; icon?: ReactNode; id?: string; className?: string }) {
  return (
    <h3 id={id} className={className}>
      {icon}
      <span>{text}</span>
    </h3>
  );
}
