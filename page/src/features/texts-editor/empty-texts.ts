// What the editor's empty-fields warning lists: every text of the kiosk texts, known or not, that
// is empty once trimmed, in the order the delivered object holds them.

import type { TFunction } from 'i18next';

/** Dotted paths of the empty texts, depth first; numbers, flags and null are skipped. */
export function emptyTextPaths(texts: unknown): string[] {
  const found: string[] = [];
  if (typeof texts !== 'object' || texts === null) return found;
  // An explicit stack: the object comes from outside and may nest deeper than the call stack allows.
  const stack: { prefix: string; members: [string, unknown][]; next: number }[] = [
    { prefix: '', members: Object.entries(texts), next: 0 },
  ];
  while (stack.length > 0) {
    const top = stack[stack.length - 1];
    if (top.next === top.members.length) {
      stack.pop();
      continue;
    }
    const [member, value] = top.members[top.next++];
    const path = top.prefix + member;
    if (typeof value === 'string') {
      if (value.trim() === '') found.push(path);
    } else if (typeof value === 'object' && value !== null) {
      stack.push({ prefix: `${path}.`, members: Object.entries(value), next: 0 });
    }
  }
  return found;
}

/** The catalogue label of a text, or its catalogue key when the catalogue has no label for it. */
export function kioskTextLabel(t: TFunction, path: string): string {
  const key = `traduction.${path}`;
  // A member name may hold the namespace separator; a path may also name a group of labels.
  const label: unknown = t(key, { nsSeparator: false, returnObjects: true });
  return typeof label === 'string' ? label : key;
}
