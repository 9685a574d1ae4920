import { describe, expect, it } from 'vitest';
import { fakeService, json, networkDown } from '../test/fakes';
import { checkPassword, CONFIG_SERVICE_URL, createPassword, getConfiguration, putConfiguration } from './config-service';

describe('configuration service client', () => {
  it('talks to the loopback service on port 8811 unless the build says otherwise', () => {
    expect(CONFIG_SERVICE_URL).toBe('http://127.0.0.1:8811');
  });

  it('reads the record with a plain GET', async () => {
    const service = fakeService({ load: () => json({ _id: 'a' }) });
    await expect(getConfiguration()).resolves.toEqual({ _id: 'a' });
    expect(service.requests).toMatchObject([{ method: 'GET', url: 'http://127.0.0.1:8811/configuration', headers: {}, body: undefined }]);
  });

  it('fails a load answered with an error status with the load failure text', async () => {
    for (const status of [404, 500, 302]) {
      fakeService({ load: () => new Response('{}', { status }) });
      await expect(getConfiguration()).rejects.toThrow('Erreur de récupération de la configuration');
    }
    fakeService({ load: networkDown });
    await expect(getConfiguration()).rejects.toThrow('Failed to fetch');
  });

  it('replaces the record with one JSON PUT under its identifier', async () => {
    const service = fakeService({ save: () => new Response('', { status: 200 }) });
    const answer = await putConfiguration('abc123', { nomBorne: 'B' });
    expect(answer.status).toBe(200);
    expect(service.requests).toMatchObject([
      {
        method: 'PUT',
        url: 'http://127.0.0.1:8811/configuration/abc123',
        headers: { 'Content-Type': 'application/json' },
        body: '{"nomBorne":"B"}',
      },
    ]);
  });

  it('keeps an identifier with path characters inside its one path segment', async () => {
    const service = fakeService({ save: () => new Response('', { status: 200 }) });
    await putConfiguration('../password?x=1', {});
    expect(service.requests[0].url).toBe('http://127.0.0.1:8811/configuration/..%2Fpassword%3Fx%3D1');
  });

  it('sends the password requests with the identifier and the text as typed', async () => {
    const service = fakeService({ create: () => new Response('', { status: 201 }), check: () => new Response('', { status: 401 }) });
    await expect(createPassword('cfg', ' secret ')).resolves.toBe('created');
    await expect(checkPassword('cfg', 'mauvais')).resolves.toBe(false);
    expect(service.requests).toMatchObject([
      { method: 'POST', path: '/configuration/password', headers: { 'Content-Type': 'application/json' }, body: '{"id":"cfg","password":" secret "}' },
      { method: 'POST', path: '/configuration/password/validation', body: '{"id":"cfg","password":"mauvais"}' },
    ]);
  });

  it('sends the setup code only when given, and tells a request for it from a refusal', async () => {
    const answers = [428, 403, 201, 409];
    const service = fakeService({ create: () => new Response('', { status: answers.shift() }) });
    await expect(createPassword('cfg', 'pw')).resolves.toBe('setup-code-needed');
    await expect(createPassword('cfg', 'pw', 'abcd-efgh')).resolves.toBe('refused');
    await expect(createPassword('cfg', 'pw', 'ABCD-EFGH')).resolves.toBe('created');
    await expect(createPassword('cfg', 'pw')).resolves.toBe('refused');
    expect(service.sent('POST').map((r) => r.body)).toEqual([
      '{"id":"cfg","password":"pw"}',
      '{"id":"cfg","password":"pw","setupCode":"abcd-efgh"}',
      '{"id":"cfg","password":"pw","setupCode":"ABCD-EFGH"}',
      '{"id":"cfg","password":"pw"}',
    ]);
  });

  it('sends the session an accepted password opened with the saves, and keeps it nowhere else', async () => {
    const tokens = ['jeton-1', 'jeton-2'];
    const service = fakeService({
      create: () => json({ token: tokens[0] }, 201),
      check: (request) => (request.body!.includes('"bon"') ? json({ token: tokens[1] }) : json('Mot de passe incorrect', 403)),
      save: () => new Response('', { status: 200 }),
    });
    await putConfiguration('cfg', {});
    await createPassword('cfg', 'bon');
    await putConfiguration('cfg', {});
    await expect(checkPassword('cfg', 'mauvais')).resolves.toBe(false);
    await putConfiguration('cfg', {});
    await expect(checkPassword('cfg', 'bon')).resolves.toBe(true);
    await putConfiguration('cfg', {});
    expect(service.sent('PUT').map((r) => r.headers.Authorization)).toEqual([undefined, 'Bearer jeton-1', 'Bearer jeton-1', 'Bearer jeton-2']);
    expect(service.sent('POST').every((r) => r.headers.Authorization === undefined)).toBe(true);
    expect(localStorage.length + sessionStorage.length).toBe(0);
    expect(document.cookie).toBe('');
  });

  it('saves without a session when the service hands out none', async () => {
    for (const answer of [() => new Response('', { status: 200 }), () => json('Mot de passe accepté'), () => json({ token: 42 })]) {
      const service = fakeService({ check: answer, save: () => new Response('', { status: 200 }) });
      await expect(checkPassword('cfg', 'x')).resolves.toBe(true);
      await putConfiguration('cfg', {});
      expect(service.sent('PUT')[0].headers).toEqual({ 'Content-Type': 'application/json' });
    }
  });

  it('lets a network failure of a password request through as a failure', async () => {
    fakeService({ check: networkDown, create: networkDown });
    await expect(checkPassword('cfg', 'x')).rejects.toThrow('Failed to fetch');
    await expect(createPassword('cfg', 'x')).rejects.toThrow('Failed to fetch');
  });
});
