// The big action buttons under the panels ("Traduction", "Sauvegarder et quitter").

import type { ReactNode } from 'react';
import './action-button.css';

export function ActionButton({ icon, label, onClick }: { icon: ReactNode; label: string; onClick: () => void }) {
  return (
    <button type="button" className="preview-button" onClick={onClick}>
      {icon}
      <span>{label}</span>
    </button>
  );
}
