// The logo, carousel and banner side by side; all their state and what their buttons do live in
// the page's store.

import { useTranslation } from 'react-i18next';
import DeleteIcon from '@mui/icons-material/Delete';
import ImageIcon from '@mui/icons-material/Image';
import PhotoLibraryIcon from '@mui/icons-material/PhotoLibrary';
import type { ReactNode } from 'react';
import { Base64Image } from '../../components/base64-image';
import { SHOWN_LIST, type ImageList } from '../../lib/page-store';
import { usePage } from '../../lib/state/page-store-context';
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

/** The carousel or the banner: its pictures with their bins, and the button that adds one. */
export function ImageListPanel({ list }: { list: ImageList }) {
  const { t } = useTranslation();
  const { [SHOWN_LIST[list]]: shown, addImage, removeImage } = usePage(SHOWN_LIST[list], 'addImage', 'removeImage');
  const title = t(`configuration.imagesrestaurant.${list}.titre`);
  return (
    <ImagesSection
      kind={list}
      icon={<PhotoLibraryIcon />}
      title={title}
      button={t(`configuration.imagesrestaurant.${list}.bouton`)}
      onButton={() => void addImage(list)}
    >
      <div className={`${list}-images`}>
        {shown.map((base64, index) => (
          // Entries have no identity beyond their place: the same picture may stand twice.
          <div key={index} className={`image-${list}-container`}>
            <div className={`image-${list}-image`}>
              <Base64Image base64={base64} alt={`${title} ${index + 1}`} />
            </div>
            <button
              type="button"
              className={`image-${list}-delete`}
              aria-label={`${t('configuration.imagesrestaurant.supprimer')} ${title} ${index + 1}`}
              onClick={() => void removeImage(list, index)}
            >
              <DeleteIcon />
            </button>
          </div>
        ))}
      </div>
    </ImagesSection>
  );
}

export const CarouselPanel = () => <ImageListPanel list="carrousel" />;

export const BannerPanel = () => <ImageListPanel list="bandeau" />;

export function LogoPanel() {
  const { t } = useTranslation();
  const { logo64b, changeLogo } = usePage('logo64b', 'changeLogo');
  return (
    <ImagesSection
      kind="logo"
      icon={<ImageIcon />}
      title={t('configuration.imagesrestaurant.logo.titre')}
      button={t('configuration.imagesrestaurant.logo.bouton')}
      onButton={() => void changeLogo()}
    >
      <div className="logo-image">
        <Base64Image base64={logo64b} alt={t('configuration.imagesrestaurant.logo.titre')} />
      </div>
    </ImagesSection>
  );
}

export function ImagesPanel() {
  return (
    <div className="images-container">
      <CarouselPanel />
      <BannerPanel />
      <LogoPanel />
    </div>
  );
}
