// Where the customer may pay: at the kiosk, at the till (or neither: the page allows it).

import { useTranslation } from 'react-i18next';
import PhoneAndroidIcon from '@mui/icons-material/PhoneAndroid';
import PointOfSaleIcon from '@mui/icons-material/PointOfSale';
import { SwitchPairPanel } from './switch-pair-panel';

export function PaymentPanel() {
  const { t } = useTranslation();
  const kiosk = { value: 'paiementBorne', title: t('configuration.parametresrestaurant.paiementrestaurant.paiementborne'), icon: <PhoneAndroidIcon /> } as const;
  const till = { value: 'paiementCaisse', title: t('configuration.parametresrestaurant.paiementrestaurant.paiementcaisse'), icon: <PointOfSaleIcon /> } as const;
  return <SwitchPairPanel kind="paiement" switches={[kiosk, till]} />;
}
