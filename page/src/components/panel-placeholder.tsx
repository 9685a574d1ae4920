// Stands where a panel that is not built yet will go, so the screens keep their final layout.

import './panel-placeholder.css';

export function PanelPlaceholder({ name, className }: { name: string; className?: string }) {
  return (
    <section className={`panel panel-placeholder ${className ?? ''}`} aria-label={name}>
      <h3 className="panel-placeholder-titre">{name}</h3>
      <p>Panneau à venir</p>
    </section>
  );
}
