import { describe, expect, it } from 'vitest';
import { isJsonObject, readKioskText, withKioskText } from './kiosk-texts';

describe('kiosk texts', () => {
  it('reads a text by its path and gives an empty text for anything else', () => {
    const texts = {
      panierbar: { articles: ' articles' },
      notification: { codepromo: { actif: 'Déjà actif' }, article: 'pas un groupe' },
      commande: { choixarticle: 5 },
    };
    const cases: [string, string][] = [
      ['panierbar.articles', ' articles'],
      ['notification.codepromo.actif', 'Déjà actif'],
      ['notification.article.ajout', ''],
      ['commande.choixarticle', ''],
      ['accueil.titre', ''],
      ['panierbar', ''],
    ];
    for (const [path, text] of cases) expect(readKioskText(texts, path), path).toBe(text);
    expect(readKioskText(undefined, 'accueil.titre')).toBe('');
  });

  it('writes a copy, creating missing groups and leaving the rest untouched', () => {
    const original = { accueil: { titre: 'Bienvenue' }, inconnu: { garde: 'oui' }, notification: 'cassé' };
    const edited = withKioskText(original, 'notification.article.ajout', 'Ajouté');
    expect(edited).toEqual({ accueil: { titre: 'Bienvenue' }, inconnu: { garde: 'oui' }, notification: { article: { ajout: 'Ajouté' } } });
    expect(original.notification).toBe('cassé');
    expect(withKioskText(undefined, 'accueil.titre', '')).toEqual({ accueil: { titre: '' } });
  });

  it('takes objects with members for groups, and no other JSON value', () => {
    const cases: [unknown, boolean][] = [
      [{}, true],
      [{ accueil: { titre: 'Bienvenue' } }, true],
      [null, false],
      [[], false],
      [[{ a: 1 }], false],
      ['{}', false],
      [0, false],
      [true, false],
      [undefined, false],
    ];
    for (const [value, expected] of cases) expect(isJsonObject(value), JSON.stringify(value) ?? 'undefined').toBe(expected);
  });
});
