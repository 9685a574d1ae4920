// Client of the configuration service: the four requests the page makes, nothing more.
// No time limit and no retry: the caller decides what a failure means.

const DEFAULT_SERVICE_URL = 'http://127.0.0.1:8811';

export const CONFIG_SERVICE_URL = (import.meta.env.VITE_CONFIG_SERVICE_URL || DEFAULT_SERVICE_URL).replace(/\/+$/, '');

export const LOAD_FAILED = 'Erreur de récupération de la configuration';

const JSON_HEADERS = { 'Content-Type': 'application/json' };

// The session the last accepted password opened, which saves present. In memory only: never
// stored, never logged; a service that hands out none gets saves without it.
let sessionToken: string | null = null;

function request(path: string, init: RequestInit = {}): Promise<Response> {
  return fetch(CONFIG_SERVICE_URL + path, { credentials: 'omit', ...init });
}

/** The stored record, parsed but not yet checked. */
export async function getConfiguration(): Promise<unknown> {
  const response = await request('/configuration');
  if (!response.ok) throw new Error(LOAD_FAILED);
  return response.json();
}

/** Replaces the whole record; the caller reads the answer's status and body. */
export function putConfiguration(id: string, record: Record<string, unknown>): Promise<Response> {
  // The identifier comes from the service, but it still becomes one path segment and nothing more.
  const headers = sessionToken === null ? JSON_HEADERS : { ...JSON_HEADERS, Authorization: `Bearer ${sessionToken}` };
  return request('/configuration/' + encodeURIComponent(id), {
    method: 'PUT',
    headers,
    body: JSON.stringify(record),
  });
}

/** A save was sent within a session (a 401 then means that session has ended). */
export function holdsSession(): boolean {
  return sessionToken !== null;
}

/** Forgets the session, as a new start of the page does. */
export function forgetSession() {
  sessionToken = null;
}

// The `token` of an accepted password's answer, when the service gives one.
async function sessionOf(response: Response): Promise<string | null> {
  try {
    const body: unknown = await response.json();
    const token = (body as { token?: unknown } | null)?.token;
    return typeof token === 'string' && token !== '' ? token : null;
  } catch {
    return null;
  }
}

async function postPassword(path: string, body: Record<string, string>): Promise<Response> {
  const response = await request(path, {
    method: 'POST',
    headers: JSON_HEADERS,
    body: JSON.stringify(body),
  });
  if (response.ok) sessionToken = await sessionOf(response);
  return response;
}

/**
 * What became of a password creation: created, refused, or refused until the installation's
 * one-time setup code comes with it (a service that guards the first connection answers 428
 * Precondition Required; one that does not never asks, and the code is then never sent).
 */
export type CreateOutcome = 'created' | 'refused' | 'setup-code-needed';

export async function createPassword(id: string, password: string, setupCode?: string): Promise<CreateOutcome> {
  const response = await postPassword('/configuration/password', setupCode === undefined ? { id, password } : { id, password, setupCode });
  if (response.ok) return 'created';
  return response.status === 428 ? 'setup-code-needed' : 'refused';
}

/** True when the service accepted the administration password. */
export async function checkPassword(id: string, password: string): Promise<boolean> {
  return (await postPassword('/configuration/password/validation', { id, password })).ok;
}
