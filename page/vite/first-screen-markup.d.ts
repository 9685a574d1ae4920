import type { Plugin } from 'vite';

export function firstScreenMarkup(): Plugin;
