// What a save request's answer means for the save popup. Only status 200 counts as saved.

import type { SaveState } from './progress-states';

export type { SaveState };

export interface SaveOutcome {
  stateSave: Exclude<SaveState, 'EN_COURS'>;
  error: string;
  /** Refused for want of a session (401): the password opens a new one. */
  needsSession?: boolean;
}

export const MISSING_FIELDS = 'Champs manquants : ';
export const UPDATE_FAILED = 'Erreur lors de la mise à jour de la configuration';

export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message || failure.name;
  return typeof failure === 'string' ? failure : String(failure);
}

function asText(value: unknown): string {
  return typeof value === 'string' ? value : JSON.stringify(value);
}

function missingKeys(body: unknown): string[] {
  const message = (body as { message?: unknown } | null)?.message;
  if (!Array.isArray(message) || !message.every((item) => typeof item === 'string')) {
    throw new Error('Réponse 400 du service sans liste de champs');
  }
  // Each entry starts with the key's name and a blank.
  return message.map((item: string) => item.split(' ')[0]);
}

// The service's own text when its body is one, else the generic failure.
async function refusalText(response: Response): Promise<string> {
  try {
    const body: unknown = await response.json();
    return typeof body === 'string' && body !== '' ? body : UPDATE_FAILED;
  } catch {
    return UPDATE_FAILED;
  }
}

export async function readSaveAnswer(answer: Promise<Response>): Promise<SaveOutcome> {
  try {
    const response = await answer;
    switch (response.status) {
      case 200:
        return { stateSave: 'REUSSI', error: '' };
      case 406:
        return { stateSave: 'ECHEC', error: asText(await response.json()) };
      case 400:
        return { stateSave: 'ECHEC', error: MISSING_FIELDS + missingKeys(await response.json()).join(', ') };
      case 401:
        return { stateSave: 'ECHEC', error: await refusalText(response), needsSession: true };
      default:
        return { stateSave: 'ECHEC', error: UPDATE_FAILED };
    }
  } catch (failure) {
    return { stateSave: 'ECHEC', error: failureText(failure) };
  }
}
