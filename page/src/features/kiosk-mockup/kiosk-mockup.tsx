// A picture of the kiosk's ordering screen drawn from the page's shared state: it follows every
// edit of colours, fonts, cards, logo, banner and texts at the next render. Its articles, menus,
// prices and time are fixed samples; nothing in it reacts to clicks.

import { useTranslation } from 'react-i18next';
import AccessTimeIcon from '@mui/icons-material/AccessTime';
import HomeOutlinedIcon from '@mui/icons-material/HomeOutlined';
import InfoOutlinedIcon from '@mui/icons-material/InfoOutlined';
import { Base64Image } from '../../components/base64-image';
import { drawnColour } from '../../lib/colour-value';
import { readKioskText } from '../../lib/kiosk-texts';
import { usePage } from '../../lib/state/page-store-context';
import dishPicture from '../../assets/samples/sample-dish.jpg';
import productPicture from '../../assets/samples/sample-product.png';
import { BannerCarousel } from './banner-carousel';
import {
  cardFontSize,
  cardRadius,
  fontFamily,
  footerCount,
  footerFontSize,
  isCutOut,
  menuFontSize,
  menuHomePaddingTop,
  SAMPLE_PRICE,
  SAMPLE_TIME,
} from './mockup-rules';
import './kiosk-mockup.css';

const ARTICLES = ['article1', 'article2', 'article3'] as const;

function Header() {
  const { couleurPrincipale, logo64b } = usePage('couleurPrincipale', 'logo64b');
  return (
    <div className="borne-header-container" style={{ background: drawnColour(couleurPrincipale) }}>
      <div />
      <div className="borne-header-logo">
        <Base64Image base64={logo64b} prefix="data:image/png;base64," alt="" />
      </div>
      <div className="borne-header-heure">
        <AccessTimeIcon fontSize="inherit" />
        <span>{SAMPLE_TIME}</span>
      </div>
    </div>
  );
}

function Menu() {
  const { t } = useTranslation();
  const { couleurPrincipale, policeSecondaire } = usePage('couleurPrincipale', 'policeSecondaire');
  return (
    <div
      className="borne-menu-container"
      style={{
        background: drawnColour(couleurPrincipale),
        fontFamily: fontFamily(policeSecondaire),
        fontSize: menuFontSize(policeSecondaire),
      }}
    >
      <div className="borne-menu-accueil" style={{ paddingTop: menuHomePaddingTop(policeSecondaire) }}>
        <HomeOutlinedIcon fontSize="inherit" />
        <span>{t('preview.borne.bornebody.bornemenu.accueil')}</span>
      </div>
      <div className="borne-menu-onglet">{t('preview.borne.bornebody.bornemenu.menu1')}</div>
      <div className="borne-menu-onglet">{t('preview.borne.bornebody.bornemenu.menu2')}</div>
      <div />
    </div>
  );
}

function Filters() {
  const { t } = useTranslation();
  const { couleurSecondaire, policePrincipale, traduction } = usePage('couleurSecondaire', 'policePrincipale', 'traduction');
  const colour = drawnColour(couleurSecondaire);
  return (
    <div className="borne-filtre-container" style={{ fontFamily: fontFamily(policePrincipale) }}>
      <div className="borne-filtre-titre">{readKioskText(traduction, 'commande.choixarticle')}</div>
      <div className="borne-filtre-tags">
        <div className="borne-filtre-tag" style={{ color: colour }}>
          {t('preview.borne.bornebody.bornearticles.filtre1')}
        </div>
        {/* White on the colour; without one, the page's text colour, as the other tag. */}
        <div className="borne-filtre-tag borne-filtre-tag-selectionne" style={{ background: colour, color: colour ? undefined : 'inherit' }}>
          {t('preview.borne.bornebody.bornearticles.filtre2')}
        </div>
      </div>
    </div>
  );
}

function Cards() {
  const { t } = useTranslation();
  const { couleurSecondaire, policePrincipale, formatCarte, styleCarte, infoArticle } = usePage(
    'couleurSecondaire', 'policePrincipale', 'formatCarte', 'styleCarte', 'infoArticle',
  );
  const cutOut = isCutOut(styleCarte);
  return (
    <div className="borne-articles-articles">
      {ARTICLES.map((article) => (
        <div
          key={article}
          className={`borne-articles-article ${cutOut ? 'borne-article-centre' : 'borne-article-debut'}`}
          style={{
            borderRadius: cardRadius(formatCarte),
            fontFamily: fontFamily(policePrincipale),
            fontSize: cardFontSize(policePrincipale),
          }}
        >
          <div className="borne-articles-article-image">
            <img
              src={cutOut ? productPicture : dishPicture}
              className={cutOut ? undefined : 'borne-article-image-fondue'}
              alt=""
              draggable={false}
            />
          </div>
          <div className="borne-articles-article-titre">{t(`preview.borne.bornebody.bornearticles.${article}`)}</div>
          <div className="borne-articles-article-info" style={{ color: drawnColour(couleurSecondaire) }}>
            <span>{SAMPLE_PRICE}</span>
            {infoArticle === true && <InfoOutlinedIcon fontSize="inherit" data-testid="borne-article-info-icon" />}
          </div>
        </div>
      ))}
    </div>
  );
}

function Footer() {
  const { t } = useTranslation();
  const { couleurPrincipale, policePrincipale, traduction } = usePage('couleurPrincipale', 'policePrincipale', 'traduction');
  return (
    <div
      className="borne-footer-container"
      style={{
        background: drawnColour(couleurPrincipale),
        fontFamily: fontFamily(policePrincipale),
        fontSize: footerFontSize(policePrincipale),
      }}
    >
      <div />
      <div className="borne-footer-menu">
        <span>{footerCount(readKioskText(traduction, 'panierbar.articles'))}</span>
        <span>{readKioskText(traduction, 'panierbar.consulter')}</span>
        <span>{t('preview.borne.bornefooter.payer')}</span>
      </div>
    </div>
  );
}

function Banner() {
  const { bandeau64b } = usePage('bandeau64b');
  return (
    <div className="borne-articles-carrousel">
      <BannerCarousel images={bandeau64b} />
    </div>
  );
}

export function KioskMockup() {
  return (
    <div className="borne-container" aria-hidden="true" data-testid="kiosk-mockup">
      <Header />
      <div className="borne-body-container">
        <Menu />
        <div className="borne-articles-container">
          <Banner />
          <Filters />
          <Cards />
        </div>
      </div>
      <Footer />
    </div>
  );
}
