// The kiosk's banner strip: turns by itself through its images, one slide every five seconds,
// from the last back to the first, with no controls and no reaction to the mouse. Its timer
// state stays here, so a turn redraws this strip alone.

import { useEffect, useState } from 'react';
import { Base64Image } from '../../components/base64-image';

export const BANNER_INTERVAL_MS = 5000;
export const BANNER_SLIDE_MS = 500;

export function BannerCarousel({ images }: { images: string[] }) {
  // Position on a track holding the images and a copy of the first: sliding onto the copy and
  // then jumping back unseen makes the last-to-first turn slide forward like every other.
  const [position, setPosition] = useState(0);
  const [sliding, setSliding] = useState(false);
  const count = images.length;

  useEffect(() => {
    if (count < 2) return;
    const timer = setInterval(() => {
      setSliding(true);
      setPosition((current) => (current >= count ? 1 : current + 1));
    }, BANNER_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [count]);

  useEffect(() => {
    if (!sliding) return;
    const done = setTimeout(() => {
      setSliding(false);
      setPosition((current) => (current >= count ? 0 : current));
    }, BANNER_SLIDE_MS);
    return () => clearTimeout(done);
  }, [sliding, position, count]);

  // A list that shrank leaves no position past its end.
  const shown = count < 2 || position > count ? 0 : position;
  const track = count > 1 ? [...images, images[0]] : images;
  return (
    <div className="borne-carrousel-viewport">
      <div
        className="borne-carrousel-track"
        data-position={shown % Math.max(count, 1)}
        style={{
          transform: `translateX(-${shown * 100}%)`,
          transition: sliding ? `transform ${BANNER_SLIDE_MS}ms ease-in-out` : 'none',
        }}
      >
        {track.map((base64, index) => (
          <div key={index} className="borne-carrousel-slide" aria-hidden={index !== shown}>
            <Base64Image base64={base64} />
          </div>
        ))}
      </div>
    </div>
  );
}
