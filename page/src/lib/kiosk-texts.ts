// The kiosk texts (`traduction`): groups of texts addressed by dotted paths. The object comes
// from the service and may hold anything, so every read checks the shape it walks through.

export type JsonObject = { [member: string]: unknown };

export type KioskTexts = JsonObject;

/** An object with members, not null nor an array: a group of kiosk texts, or the whole record. */
export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The text at `path`, or '' when a group is missing or the member is not a text. */
export function readKioskText(texts: unknown, path: string): string {
  let node: unknown = texts;
  for (const member of path.split('.')) {
    if (!isJsonObject(node)) return '';
    node = node[member];
  }
  return typeof node === 'string' ? node : '';
}

/**
 * A copy of `texts` with `value` at `path`; missing groups (or non-object ones) are created, and
 * kiosk texts that are not an object at all are replaced by one.
 */
export function withKioskText(texts: unknown, path: string, value: string): KioskTexts {
  const [member, ...rest] = path.split('.');
  const copy: KioskTexts = isJsonObject(texts) ? { ...texts } : {};
  if (rest.length === 0) {
    copy[member] = value;
  } else {
    const group = copy[member];
    copy[member] = withKioskText(group, rest.join('.'), value);
  }
  return copy;
}
