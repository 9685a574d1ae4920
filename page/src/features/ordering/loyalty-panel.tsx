// What the kiosk asks of the customer: a name, an e-mail address for loyalty.

import { useTranslation } from 'react-i18next';
import MailIcon from '@mui/icons-material/Mail';
import PersonIcon from '@mui/icons-material/Person';
import { SwitchPairPanel } from './switch-pair-panel';

export function LoyaltyPanel() {
  const { t } = useTranslation();
  const name = { value: 'saisieNom', title: t('configuration.parametresrestaurant.fideliterestaurant.nomclient'), icon: <PersonIcon /> } as const;
  const mail = { value: 'saisieMail', title: t('configuration.parametresrestaurant.fideliterestaurant.mailclient'), icon: <MailIcon /> } as const;
  return <SwitchPairPanel kind="fidelite" switches={[name, mail]} />;
}
