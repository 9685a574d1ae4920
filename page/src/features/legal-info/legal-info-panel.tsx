// The restaurant's legal numbers, kept as typed: the page checks none of them.

import { useTranslation } from 'react-i18next';
import EuroIcon from '@mui/icons-material/Euro';
import FoodBankIcon from '@mui/icons-material/FoodBank';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import { IconTextField } from '../../components/icon-text-field';
import { usePage } from '../../lib/state/page-store-context';
import './legal-info-panel.css';

export function LegalInfoPanel() {
  const { t } = useTranslation();
  const { siret, setSiret, naf, setNaf, numTva, setNumTva } = usePage(
    'siret', 'setSiret', 'naf', 'setNaf', 'numTva', 'setNumTva',
  );
  return (
    <section className="panel info-legales-container">
      <IconTextField label={t('configuration.infolegales.siret')} icon={<FoodBankIcon />} value={siret} onChange={setSiret} />
      <IconTextField label={t('configuration.infolegales.naf')} icon={<PointOfSaleIcon />} value={naf} onChange={setNaf} />
      <IconTextField label={t('configuration.infolegales.numtva')} icon={<EuroIcon />} value={numTva} onChange={setNumTva} />
    </section>
  );
}
