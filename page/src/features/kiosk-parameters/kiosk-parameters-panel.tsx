// The kiosk's name and whether it is the main kiosk; the screen shown follows the switch at once.

import { useTranslation } from 'react-i18next';
import PersonIcon from '@mui/icons-material/Person';
import PhoneAndroidIcon from '@mui/icons-material/PhoneAndroid';
import { IconTextField } from '../../components/icon-text-field';
import { TitledSwitch } from '../../components/titled-switch';
import { usePage } from '../../lib/state/page-store-context';
import '../../components/panel-layout.css';
import './kiosk-parameters-panel.css';

export function KioskParametersPanel() {
  const { t } = useTranslation();
  const { nomBorne, setNomBorne, bornePrincipal, setBornePrincipal } = usePage(
    'nomBorne', 'setNomBorne', 'bornePrincipal', 'setBornePrincipal',
  );
  return (
    <section className="panel panel-fill panel-row parametres-borne-container">
      <IconTextField label={t('configuration.borne.nomborne')} icon={<PersonIcon />} value={nomBorne} onChange={setNomBorne} />
      <TitledSwitch
        className="parametres-borne-saisie"
        titleClassName="parametres-borne-titre"
        title={t('configuration.borne.borneprincipal')}
        icon={<PhoneAndroidIcon />}
        checked={bornePrincipal}
        onChange={setBornePrincipal}
      />
    </section>
  );
}
