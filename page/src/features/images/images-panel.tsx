// The logo, carousel and banner side by side; all their state lives in the shared images context.

import { useTranslation } from 'react-i18next';
import DeleteIcon from '@mui/icons-material/Delete';
import ImageIcon from '@mui/icons-material/Image';
import PhotoLibraryIcon from '@mui/icons-material/PhotoLibrary';
import type { ReactNode } from 'react';
import { Base64Image } from '../../components/base64-image';
import { useImages } from '../../lib/state/page-hooks';
import { useImageFlows, type ImageFlows, type ImageList } from './use-image-flows';
import './images-panel.css';

function ImagesSection({ kind, icon, title, button, onButton, children }: {
  kind: string;
  icon: ReactNode;
  title: string;
  button: string;
  onButton: () => void;
  children: ReactNode;
}) {
  return (
    <section className={`${kind}-container`} aria-label={title}>
      <h3 className="images-titre">
        {icon}
        {title}
      </h3>
      {children}
      <div className="images-button-row">
        <button type="button" className="images-button" onClick={onButton}>
          {button}
        </button>
      </div>
    </section>
  );
}

function ImageEntries({ list, entry, shown, flows }: { list: ImageList; entry: string; shown: string[]; flows: ImageFlows }) {
  const { t } = useTranslation();
  const title = t(`configuration.imagesrestaurant.${list}.titre`);
  return shown.map((base64, index) => (
    // Entries have no identity beyond their place: the same picture may stand twice.
    <div key={index} className={`image-${entry}-container`}>
      <div className={`image-${entry}-image`}>
        <Base64Image base64={base64} alt={`${title} ${index + 1}`} />
      </div>
      <button
        type="button"
        className={`image-${entry}-delete`}
        aria-label={`${t('configuration.imagesrestaurant.supprimer')} ${title} ${index + 1}`}
        onClick={() => void flows.remove(list, index)}
      >
        <DeleteIcon />
      </button>
    </div>
  ));
}

export function CarouselPanel({ flows }: { flows: ImageFlows }) {
  const { t } = useTranslation();
  const { carrousel64b } = useImages();
  return (
    <ImagesSection
      kind="carrousel"
      icon={<PhotoLibraryIcon />}
      title={t('configuration.imagesrestaurant.carrousel.titre')}
      button={t('configuration.imagesrestaurant.carrousel.bouton')}
      onButton={() => void flows.add('carrousel')}
    >
      <div className="carrousel-images">
        <ImageEntries list="carrousel" entry="carrousel" shown={carrousel64b} flows={flows} />
      </div>
    </ImagesSection>
  );
}

export function BannerPanel({ flows }: { flows: ImageFlows }) {
  const { t } = useTranslation();
  const { bandeau64b } = useImages();
  return (
    <ImagesSection
      kind="bandeau"
      icon={<PhotoLibraryIcon />}
      title={t('configuration.imagesrestaurant.bandeau.titre')}
      button={t('configuration.imagesrestaurant.bandeau.bouton')}
      onButton={() => void flows.add('bandeau')}
    >
      <div className="bandeau-images">
        <ImageEntries list="bandeau" entry="bandeau" shown={bandeau64b} flows={flows} />
      </div>
    </ImagesSection>
  );
}

export function LogoPanel({ flows }: { flows: ImageFlows }) {
  const { t } = useTranslation();
  const { logo64b } = useImages();
  return (
    <ImagesSection
      kind="logo"
      icon={<ImageIcon />}
      title={t('configuration.imagesrestaurant.logo.titre')}
      button={t('configuration.imagesrestaurant.logo.bouton')}
      onButton={() => void flows.changeLogo()}
    >
      <div className="logo-image">
        <Base64Image base64={logo64b} alt={t('configuration.imagesrestaurant.logo.titre')} />
      </div>
    </ImagesSection>
  );
}

export function ImagesPanel() {
  const flows = useImageFlows();
  return (
    <div className="images-container">
      <CarouselPanel flows={flows} />
      <BannerPanel flows={flows} />
      <LogoPanel flows={flows} />
    </div>
  );
}
