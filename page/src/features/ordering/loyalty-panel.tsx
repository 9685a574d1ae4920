// What the kiosk asks of the customer: a name, an e-mail address for loyalty.

import { useTranslation } from 'react-i18next';
import MailIcon from '@mui/icons-material/Mail';
import PersonIcon from '@mui/icons-material/Person';
import { TitledSwitch } from '../../components/titled-switch';
import { usePage } from '../../lib/state/page-store-context';

export function LoyaltyPanel() {
  const { t } = useTranslation();
  const { saisieNom, setSaisieNom, saisieMail, setSaisieMail } = usePage(
    'saisieNom', 'setSaisieNom', 'saisieMail', 'setSaisieMail',
  );
  return (
    <div className="fidelite-container">
      <TitledSwitch
        className="fidelite-saisie"
        title={t('configuration.parametresrestaurant.fideliterestaurant.nomclient')}
        icon={<PersonIcon />}
        checked={saisieNom}
        onChange={setSaisieNom}
      />
      <TitledSwitch
        className="fidelite-saisie"
        title={t('configuration.parametresrestaurant.fideliterestaurant.mailclient')}
        icon={<MailIcon />}
        checked={saisieMail}
        onChange={setSaisieMail}
      />
    </div>
  );
}
