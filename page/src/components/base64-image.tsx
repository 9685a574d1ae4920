// A picture from a Base64 text. No text, or a text that is no picture, leaves an empty place
// rather than the web view's broken-image mark.

import { useState } from 'react';

export function Base64Image({ base64, prefix = 'data:image;base64,', className, alt = '' }: {
  base64: string | undefined;
  prefix?: string;
  className?: string;
  alt?: string;
}) {
  const src = base64 ? prefix + base64 : undefined;
  const [broken, setBroken] = useState<string | undefined>(undefined);
  return (
    <img
      className={className}
      src={src}
      alt={alt}
      draggable={false}
      style={broken === src && src !== undefined ? { visibility: 'hidden' } : undefined}
      onError={() => setBroken(src)}
    />
  );
}
