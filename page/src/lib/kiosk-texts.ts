// The kiosk texts (`traduction`): groups of texts addressed by dotted paths. The object comes
// from the service and may hold anything, so every read checks the shape it walks through.

export type KioskTexts = { [member: string]: unknown };

export function isKioskTexts(value: unknown): value is KioskTexts {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The text at `path`, or '' when a group is missing or the member is not a text. */
export function readKioskText(texts: KioskTexts | undefined, path: string): string {
  let node: unknown = texts;
  for (const member of path.split('.')) {
    if (!isKioskTexts(node)) return '';
    node = node[member];
  }
  return typeof node === 'string' ? node : '';
}

/** A copy of `texts` with `value` at `path`; missing groups (or non-object ones) are created. */
export function withKioskText(texts: KioskTexts | undefined, path: string, value: string): KioskTexts {
  const [member, ...rest] = path.split('.');
  const copy: KioskTexts = { ...(texts ?? {}) };
  if (rest.length === 0) {
    copy[member] = value;
  } else {
    const group = copy[member];
    copy[member] = withKioskText(isKioskTexts(group) ? group : undefined, rest.join('.'), value);
  }
  return copy;
}
