// Where the customer may pay: at the kiosk, at the till (or neither: the page allows it).

import { useTranslation } from 'react-i18next';
import PhoneAndroidIcon from '@mui/icons-material/PhoneAndroid';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import { TitledSwitch } from '../../components/titled-switch';
import { usePage } from '../../lib/state/page-store-context';

export function PaymentPanel() {
  const { t } = useTranslation();
  const { paiementBorne, setPaiementBorne, paiementCaisse, setPaiementCaisse } = usePage(
    'paiementBorne', 'setPaiementBorne', 'paiementCaisse', 'setPaiementCaisse',
  );
  return (
    <div className="paiement-container">
      <TitledSwitch
        className="paiement-saisie"
        title={t('configuration.parametresrestaurant.paiementrestaurant.paiementborne')}
        icon={<PhoneAndroidIcon />}
        checked={paiementBorne}
        onChange={setPaiementBorne}
      />
      <TitledSwitch
        className="paiement-saisie"
        title={t('configuration.parametresrestaurant.paiementrestaurant.paiementcaisse')}
        icon={<PointOfSaleIcon />}
        checked={paiementCaisse}
        onChange={setPaiementCaisse}
      />
    </div>
  );
}
