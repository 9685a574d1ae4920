// The spinning progress circle of the popups, drawn with plain SVG and the page's own CSS so the
// first screen needs no component toolkit.

import './progress-circle.css';

export function ProgressCircle({ size, label, light = false }: { size: number; label: string; light?: boolean }) {
  return (
    <span
      className={light ? 'progress-circle progress-circle-light' : 'progress-circle'}
      style={{ width: size, height: size }}
      role="progressbar"
      aria-label={label}
    >
      <svg viewBox="22 22 44 44">
        <circle cx="44" cy="44" r="20.2" fill="none" strokeWidth="3.6" />
      </svg>
    </span>
  );
}
