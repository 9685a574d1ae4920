// Shape and style of the kiosk's product cards, and three display options.

import { useId, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import AssistantIcon from '@mui/icons-material/Assistant';
import HealingIcon from '@mui/icons-material/Healing';
import QuestionMarkIcon from '@mui/icons-material/QuestionMark';
import { SectionTitle } from '../../components/section-title';
import { TitledSwitch } from '../../components/titled-switch';
import { usePage } from '../../lib/state/page-store-context';
import sampleDish from '../../assets/samples/sample-dish.jpg';
import sampleProduct from '../../assets/samples/sample-product.png';
import '../../components/panel-layout.css';
import './card-format-panel.css';

// Named by the format or style it stores: the drawn box shows only a shape or a sample.
function ChoiceBox({ label, chosen, rounded, onChoose, className, children }: {
  label: string;
  chosen: boolean;
  rounded: boolean;
  onChoose: () => void;
  className: string;
  children?: ReactNode;
}) {
  const classes = ['format-box', className, rounded ? 'format-box-rounded' : '', chosen ? 'format-box-selected' : ''];
  return (
    <button type="button" role="radio" aria-checked={chosen} aria-label={label} className={classes.filter(Boolean).join(' ')} onClick={onChoose}>
      {children}
    </button>
  );
}

function ChoiceGroup({ title, children }: { title: string; children: ReactNode }) {
  const titleId = useId();
  return (
    <div className="format-box-container">
      <SectionTitle id={titleId} text={title} />
      <div className="format-boxes" role="radiogroup" aria-labelledby={titleId}>
        {children}
      </div>
    </div>
  );
}

export function CardFormatPanel() {
  const { t } = useTranslation();
  const { formatCarte, setFormatCarte, styleCarte, setStyleCarte, infoArticle, setInfoArticle, suggestions, setSuggestions, rubalises, setRubalises } = usePage(
    'formatCarte', 'setFormatCarte', 'styleCarte', 'setStyleCarte', 'infoArticle', 'setInfoArticle', 'suggestions', 'setSuggestions', 'rubalises', 'setRubalises',
  );
  // Only the two named values count; anything else (or nothing) is the other choice.
  const rounded = formatCarte === 'FORMAT_ARRONDI';
  const cutOut = styleCarte === 'IMAGES_SANS_FOND';
  const article = t('configuration.formatrestaurant.article');
  const options = [
    { title: t('configuration.formatrestaurant.afficherarticles'), icon: <QuestionMarkIcon />, checked: infoArticle, onChange: setInfoArticle },
    { title: t('configuration.formatrestaurant.suggestions'), icon: <AssistantIcon />, checked: suggestions, onChange: setSuggestions },
    { title: t('configuration.formatrestaurant.rubalises'), icon: <HealingIcon />, checked: rubalises, onChange: setRubalises },
  ];
  return (
    <section className="panel panel-fill format-container">
      <div className="format-boxes-container">
        <ChoiceGroup title={t('configuration.formatrestaurant.formatcartes')}>
          <ChoiceBox label={t('configuration.formatrestaurant.formatarrondi')} className="format-box-shape" rounded chosen={rounded} onChoose={() => setFormatCarte('FORMAT_ARRONDI')} />
          <ChoiceBox label={t('configuration.formatrestaurant.formatcarre')} className="format-box-shape" rounded={false} chosen={!rounded} onChoose={() => setFormatCarte('FORMAT_CARRE')} />
        </ChoiceGroup>
        <ChoiceGroup title={t('configuration.formatrestaurant.stylecartes')}>
          <ChoiceBox label={t('configuration.formatrestaurant.imagessansfond')} className="format-box-cut-out" rounded={rounded} chosen={cutOut} onChoose={() => setStyleCarte('IMAGES_SANS_FOND')}>
            <img className="format-sample-product" src={sampleProduct} alt="" />
            <span>{article}</span>
          </ChoiceBox>
          <ChoiceBox label={t('configuration.formatrestaurant.imagesavecfond')} className="format-box-background" rounded={rounded} chosen={!cutOut} onChoose={() => setStyleCarte('IMAGES_AVEC_FOND')}>
            <img className="format-sample-dish" src={sampleDish} alt="" />
            <span>{article}</span>
          </ChoiceBox>
        </ChoiceGroup>
      </div>
      <div className="format-saisie-container">
        {options.map(({ title, icon, checked, onChange }) => (
          <TitledSwitch key={title} className="format-saisie" switchClassName="format-switch" title={title} icon={icon} checked={checked} onChange={onChange} />
        ))}
      </div>
    </section>
  );
}
