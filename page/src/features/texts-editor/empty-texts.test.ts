import { describe, expect, it } from 'vitest';
import i18n from '../../lib/i18n';
import { emptyTextPaths, kioskTextLabel } from './empty-texts';

describe('emptyTextPaths', () => {
  it('collects empty texts depth first, in the order the object holds them', () => {
    const cases: { name: string; texts: unknown; paths: string[] }[] = [
      { name: 'spaces only count as empty', texts: { accueil: { titre: ' \t\n ' } }, paths: ['accueil.titre'] },
      {
        name: 'groups in delivered order, not display order',
        texts: { validation: { commande: '' }, accueil: { titre: '' }, commande: { choixarticle: 'ok' } },
        paths: ['validation.commande', 'accueil.titre'],
      },
      {
        name: 'sub-groups walked in turn',
        texts: { notification: { article: { ajout: '', retrait: 'x' }, codepromo: { actif: ' ' } }, paiement: { borne: '' } },
        paths: ['notification.article.ajout', 'notification.codepromo.actif', 'paiement.borne'],
      },
      {
        name: 'numbers, flags and null skipped; unknown members included',
        texts: { accueil: { titre: 5 }, commande: null, inconnu: { texte: '', vrai: true }, autre: '' },
        paths: ['inconnu.texte', 'autre'],
      },
      { name: 'kiosk texts that are not an object', texts: 'texte', paths: [] },
      { name: 'nothing delivered', texts: undefined, paths: [] },
    ];
    for (const { name, texts, paths } of cases) expect(emptyTextPaths(texts), name).toEqual(paths);
  });

  it('walks texts nested deeper than the call stack allows', () => {
    let texts: unknown = { fin: '' };
    for (let depth = 0; depth < 50_000; depth++) texts = { g: texts };
    const [path] = emptyTextPaths(texts);
    expect(path.endsWith('g.fin')).toBe(true);
    expect(path.split('.')).toHaveLength(50_001);
  });
});

describe('kioskTextLabel', () => {
  it("shows a text's catalogue label, or its catalogue key when there is none", () => {
    const cases: [string, string][] = [
      ['notification.codepromo.actif', 'Message de notification lorsque le code promo entré est déjà actif'],
      ['dialogcodepromo.titre', 'Titre de la fenêtre'],
      ['inconnu.texte', 'traduction.inconnu.texte'],
      // Paths that name a group of labels, or hold the catalogue's namespace separator.
      ['titre', 'traduction.titre'],
      ['notification.article', 'traduction.notification.article'],
      ['a:b.c', 'traduction.a:b.c'],
    ];
    for (const [path, label] of cases) expect(kioskTextLabel(i18n.t, path), path).toBe(label);
  });
});
