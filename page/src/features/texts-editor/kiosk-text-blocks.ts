// The editor's blocks, column by column, in display order: each block's title and the paths of
// its texts. A text's label is the catalogue entry `traduction.` + its path.

export interface KioskTextBlock {
  /** A fixed title, or the catalogue key of the title. */
  title: { text: string } | { key: string };
  paths: readonly string[];
}

const group = (name: string, texts: readonly string[]) => texts.map((text) => `${name}.${text}`);

export const LEFT_COLUMN: readonly KioskTextBlock[] = [
  { title: { key: 'traduction.titre.accueil' }, paths: ['accueil.titre'] },
  { title: { text: 'Commandes' }, paths: ['commande.choixarticle'] },
  {
    title: { text: 'Articles' },
    paths: group('dialogarticle', [
      'annulation',
      'allergenes',
      'valeursnutri',
      'ajout',
      'confirmer',
      'choix',
      'boutonperso',
      'boutonperso2',
      'indisponible',
    ]),
  },
  { title: { text: 'Barre du panier' }, paths: group('panierbar', ['articles', 'consulter']) },
  { title: { text: 'Code promo' }, paths: group('dialogcodepromo', ['titre', 'message', 'valider']) },
  { title: { text: 'Suggestions' }, paths: group('dialogsuggestions', ['titre', 'message', 'passer']) },
  { title: { text: 'Validation' }, paths: group('validation', ['commande', 'valide', 'retour', 'impression', 'erreurimpression']) },
  { title: { text: 'Paiement' }, paths: group('paiement', ['attente', 'erreur', 'caisse', 'borne']) },
];

export const RIGHT_COLUMN: readonly KioskTextBlock[] = [
  { title: { text: 'Pages invalides' }, paths: ['notfound.title'] },
  { title: { text: 'Inactivité' }, paths: ['dialoginactivite.suggestion'] },
  {
    title: { key: 'traduction.titre.choixtypecommande' },
    paths: group('choixtypecommande', ['titrepage', 'fidelite', 'boutonoui', 'boutonnon', 'mail', 'titrechoix', 'place', 'emporter']),
  },
  {
    title: { text: 'Panier' },
    paths: group('dialogpanier', [
      'titre',
      'validation',
      'articles',
      'codepromo',
      'total',
      'totalavantremise',
      'remisearticles',
      'remiseticket',
      'totalapresremise',
      'vide',
      'suggestion',
      'suppression',
      'suppressionarticle',
    ]),
  },
  {
    title: { text: 'Notifications' },
    paths: [
      ...group('notification.article', ['ajout', 'retrait', 'modification', 'stockepuise']),
      ...group('notification.codepromo', ['ajout', 'actif', 'invalide']),
      ...group('notification.calculpromo', ['encours', 'appliquees', 'aucune']),
    ],
  },
];
