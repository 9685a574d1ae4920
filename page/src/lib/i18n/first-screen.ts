// The texts of the first screen (the password popups), read straight from the message catalogue:
// that screen is drawn before the translation library loads, with the screens behind the password.
// Same keys, same "{{name}}" placeholders, filled in once with the values as they came.

import catalogue from './fr.json';

export function t(key: string, values: Record<string, string> = {}): string {
  let node: unknown = catalogue;
  for (const part of key.split('.')) node = typeof node === 'object' && node !== null ? (node as Record<string, unknown>)[part] : undefined;
  if (typeof node !== 'string') return key;
  return node.replace(/\{\{\s*([^{}\s]+)\s*\}\}/g, (placeholder, name: string) => values[name] ?? placeholder);
}
