import { describe, expect, it } from 'vitest';
import { readSaveAnswer } from './save-answer';

const answer = (body: string, status: number) => Promise.resolve(new Response(status === 204 ? null : body, { status }));

describe('reading the answer to a save', () => {
  it('counts only status 200 as saved and gives each failure its text', async () => {
    const cases: { name: string; answer: Promise<Response>; state: string; error: string }[] = [
      { name: '200', answer: answer('{}', 200), state: 'REUSSI', error: '' },
      { name: '200 without JSON body', answer: answer('ok', 200), state: 'REUSSI', error: '' },
      { name: '406 string', answer: answer('"Couleur invalide"', 406), state: 'ECHEC', error: 'Couleur invalide' },
      { name: '406 object', answer: answer('{"raison":"x"}', 406), state: 'ECHEC', error: '{"raison":"x"}' },
      {
        name: '400 two keys',
        answer: answer('{"message":["nomRestaurant should not be empty","siret must be a string"]}', 400),
        state: 'ECHEC',
        error: 'Champs manquants : nomRestaurant, siret',
      },
      { name: '400 one bare key', answer: answer('{"message":["naf"]}', 400), state: 'ECHEC', error: 'Champs manquants : naf' },
      { name: '400 message not a list', answer: answer('{"message":"nomRestaurant missing"}', 400), state: 'ECHEC', error: 'Réponse 400 du service sans liste de champs' },
      { name: '400 list with a number', answer: answer('{"message":["a b", 3]}', 400), state: 'ECHEC', error: 'Réponse 400 du service sans liste de champs' },
      { name: '400 body null', answer: answer('null', 400), state: 'ECHEC', error: 'Réponse 400 du service sans liste de champs' },
      { name: '500', answer: answer('{}', 500), state: 'ECHEC', error: 'Erreur lors de la mise à jour de la configuration' },
      { name: '201', answer: answer('{}', 201), state: 'ECHEC', error: 'Erreur lors de la mise à jour de la configuration' },
      { name: '204', answer: answer('', 204), state: 'ECHEC', error: 'Erreur lors de la mise à jour de la configuration' },
      { name: '404', answer: answer('', 404), state: 'ECHEC', error: 'Erreur lors de la mise à jour de la configuration' },
      { name: 'network', answer: Promise.reject(new TypeError('Failed to fetch')), state: 'ECHEC', error: 'Failed to fetch' },
    ];
    for (const c of cases) {
      expect(await readSaveAnswer(c.answer), c.name).toEqual({ stateSave: c.state, error: c.error });
    }
  });

  it('reads a 401 as a refusal for want of a session, with the service\'s text when it gives one', async () => {
    const ended = 'Sauvegarde refusée : la session a expiré, veuillez rentrer de nouveau le mot de passe';
    expect(await readSaveAnswer(answer(JSON.stringify(ended), 401))).toEqual({ stateSave: 'ECHEC', error: ended, needsSession: true });
    for (const body of ['', '{"x":1}', '<html>']) {
      expect(await readSaveAnswer(answer(body, 401)), body).toEqual({
        stateSave: 'ECHEC',
        error: 'Erreur lors de la mise à jour de la configuration',
        needsSession: true,
      });
    }
  });

  it('reports an unreadable 400 or 406 body with the reading failure', async () => {
    for (const status of [400, 406]) {
      const outcome = await readSaveAnswer(answer('<html>oops</html>', status));
      expect(outcome.stateSave).toBe('ECHEC');
      expect(outcome.error).toMatch(/JSON|token/i);
    }
  });
});
