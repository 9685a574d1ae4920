// Which kinds of order the kiosk offers, and what marks the customer's table for table service.

import { useTranslation } from 'react-i18next';
import DeliveryDiningIcon from '@mui/icons-material/DeliveryDining';
import FlagIcon from '@mui/icons-material/Flag';
import TableRestaurantIcon from '@mui/icons-material/TableRestaurant';
import { IconTextField } from '../../components/icon-text-field';
import { TitledSwitch } from '../../components/titled-switch';
import { usePage } from '../../lib/state/page-store-context';

export function ServicesPanel() {
  const { t } = useTranslation();
  const { surplace, setSurplace, emporter, setEmporter, serviceATable, setServiceATable, nomSupport, setNomSupport } = usePage(
    'surplace', 'setSurplace', 'emporter', 'setEmporter', 'serviceATable', 'setServiceATable', 'nomSupport', 'setNomSupport',
  );
  return (
    <div className="service-container">
      <TitledSwitch className="service-saisie" title={t('configuration.parametresrestaurant.servicerestaurant.surplace')} icon={<TableRestaurantIcon />} checked={surplace} onChange={setSurplace} />
      <TitledSwitch className="service-saisie" title={t('configuration.parametresrestaurant.servicerestaurant.emporter')} icon={<DeliveryDiningIcon />} checked={emporter} onChange={setEmporter} />
      <TitledSwitch className="service-saisie" title={t('configuration.parametresrestaurant.servicerestaurant.serviceatable')} icon={<FlagIcon />} checked={serviceATable} onChange={setServiceATable} />
      <div className="service-saisie">
        {/* Hidden while table service is off; the name stays in the state and is still saved. */}
        {serviceATable === true && (
          <IconTextField
            label={t('configuration.parametresrestaurant.servicerestaurant.nomsupport')}
            placeholder={t('configuration.parametresrestaurant.servicerestaurant.placeholder')}
            icon={<FlagIcon />}
            value={nomSupport}
            onChange={setNomSupport}
          />
        )}
      </div>
    </div>
  );
}
