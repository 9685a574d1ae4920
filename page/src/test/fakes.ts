// Test doubles for the page's two outside worlds: the configuration service (fetch) and the
// native side (the host's command entry point).

import { waitFor } from '@testing-library/react';
import { expect, vi } from 'vitest';
import { buildSaveBody, type RecordValues } from '../lib/configuration-record';

export interface SentRequest {
  method: string;
  url: string;
  path: string;
  headers: Record<string, string>;
  body: string | undefined;
}

type Answer = Response | Error | Promise<Response>;
type Route = (request: SentRequest) => Answer;

export function json(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

export interface ServiceRoutes {
  load?: Route;
  save?: Route;
  create?: Route;
  check?: Route;
}

/** Replaces fetch with a small router over the four service requests; keeps every request sent. */
export function fakeService(routes: ServiceRoutes) {
  const requests: SentRequest[] = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = String(input);
    const request: SentRequest = {
      method: init.method ?? 'GET',
      url,
      path: new URL(url).pathname,
      headers: { ...(init.headers as Record<string, string> | undefined) },
      body: init.body as string | undefined,
    };
    requests.push(request);
    let route: Route | undefined;
    if (request.method === 'GET' && request.path === '/configuration') route = routes.load;
    else if (request.method === 'PUT' && request.path.startsWith('/configuration/')) route = routes.save;
    else if (request.method === 'POST' && request.path === '/configuration/password') route = routes.create;
    else if (request.method === 'POST' && request.path === '/configuration/password/validation') route = routes.check;
    const answer = route ? route(request) : new Response('not found', { status: 404 });
    if (answer instanceof Error) throw answer;
    return answer;
  });
  vi.stubGlobal('fetch', fetchMock);
  const sent = (method: string, path?: string) =>
    requests.filter((r) => r.method === method && (path === undefined || r.path === path));
  return { requests, sent };
}

export const networkDown = () => new TypeError('Failed to fetch');

/** A promise whose settling the test controls. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export interface CommandCall {
  cmd: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => unknown;

/**
 * Installs a host entry point answering through the page's one-shot functions, as the native
 * side does. A handler's thrown value (or rejected promise) becomes the error answer; `quit` is
 * never answered.
 */
export function fakeHost(handlers: Record<string, Handler> = {}) {
  const calls: CommandCall[] = [];
  window.__kioskadmin_invoke = (message) => {
    const { cmd, callback, error, ...args } = message as { cmd: string; callback: number; error: number };
    // What crosses to the host is JSON: members left undefined do not arrive.
    const sent = JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
    calls.push({ cmd, args: sent });
    if (cmd === 'quit') return;
    const handler = handlers[cmd];
    void Promise.resolve()
      .then(() => (handler ? handler(sent) : Promise.reject(`command ${cmd} not found`)))
      .then(
        (value) => window[`_${callback}`]?.(value ?? null),
        (failure) => window[`_${error}`]?.(failure),
      );
  };
  return { calls, called: (cmd: string) => calls.filter((c) => c.cmd === cmd) };
}

/** Resolves once the page has read its record: the logo is asked for right after. */
export async function recordRead(host: ReturnType<typeof fakeHost>) {
  await waitFor(() => expect(host.called('get_logo')).toHaveLength(1));
}

/** A value for every record key: the table of record keys makes the record. */
const SAMPLE_VALUES: Required<RecordValues> = {
  idRestaurant: 'R42',
  nomRestaurant: 'Chez Test',
  adresseRestaurant: '1 rue du Test',
  siret: '12345678900011',
  naf: '5610A',
  numTva: 'FR00123456789',
  carrousel: ['c1.png', 'c2.png'],
  bandeau: ['b1.png'],
  logo: 'logo.png',
  surplace: true,
  emporter: false,
  serviceATable: true,
  nomSupport: 'chevalet',
  saisieNom: true,
  saisieMail: false,
  paiementBorne: true,
  paiementCaisse: false,
  delai: 120,
  delaiPopUp: 20,
  couleurPrincipale: '#112233',
  couleurSecondaire: '#445566',
  formatCarte: 'FORMAT_CARRE',
  styleCarte: 'IMAGES_SANS_FOND',
  rubalises: false,
  infoArticle: true,
  suggestions: true,
  policePrincipale: 'Roboto',
  policeSecondaire: 'Arial',
  traduction: { panierbar: { articles: ' articles', consulter: 'Voir' } },
  idBorne: 'B1',
  urlNepting: 'https://nepting.test/ws',
  codeMarchandNepting: 'M123',
  ipTpe: '127.0.0.1',
  firstConnection: false,
  nomBorne: 'Borne 1',
  bornePrincipal: true,
  urlWsPrincipal: '',
};

/** A record holding every key, as the service stores it. */
export function fullRecord(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return { _id: 'cfg-1', ...buildSaveBody(SAMPLE_VALUES), ...overrides };
}
