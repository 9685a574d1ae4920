// Client of the configuration service: the four requests the page makes, nothing more.
// No time limit and no retry: the caller decides what a failure means.

const DEFAULT_SERVICE_URL = 'http://127.0.0.1:8811';

export const CONFIG_SERVICE_URL = (import.meta.env.VITE_CONFIG_SERVICE_URL || DEFAULT_SERVICE_URL).replace(/\/+$/, '');

export const LOAD_FAILED = 'Erreur de récupération de la configuration';

const JSON_HEADERS = { 'Content-Type': 'application/json' };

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
  return request('/configuration/' + encodeURIComponent(id), {
    method: 'PUT',
    headers: JSON_HEADERS,
    body: JSON.stringify(record),
  });
}

async function postPassword(path: string, id: string, password: string): Promise<boolean> {
  const response = await request(path, {
    method: 'POST',
    headers: JSON_HEADERS,
    body: JSON.stringify({ id, password }),
  });
  return response.ok;
}

/** True when the service created the administration password. */
export function createPassword(id: string, password: string): Promise<boolean> {
  return postPassword('/configuration/password', id, password);
}

/** True when the service accepted the administration password. */
export function checkPassword(id: string, password: string): Promise<boolean> {
  return postPassword('/configuration/password/validation', id, password);
}
