// Who the restaurant is: its name, identifier and address.

import { useTranslation } from 'react-i18next';
import HouseIcon from '@mui/icons-material/House';
import PersonIcon from '@mui/icons-material/Person';
import TagIcon from '@mui/icons-material/Tag';
import { IconTextField } from '../../components/icon-text-field';
import { usePage } from '../../lib/state/page-store-context';
import '../../components/panel-layout.css';
import './restaurant-info-panel.css';

export function RestaurantInfoPanel() {
  const { t } = useTranslation();
  const { nomRestaurant, setNomRestaurant, idRestaurant, setIdRestaurant, adresseRestaurant, setAdresseRestaurant } = usePage(
    'nomRestaurant', 'setNomRestaurant', 'idRestaurant', 'setIdRestaurant', 'adresseRestaurant', 'setAdresseRestaurant',
  );
  return (
    <section className="panel panel-fill panel-row info-container">
      <IconTextField label={t('configuration.inforestaurant.nomrestaurant')} icon={<PersonIcon />} value={nomRestaurant} onChange={setNomRestaurant} />
      <IconTextField label={t('configuration.inforestaurant.idrestaurant')} icon={<TagIcon />} value={idRestaurant} onChange={setIdRestaurant} />
      <IconTextField
        label={t('configuration.inforestaurant.adresserestaurant')}
        icon={<HouseIcon />}
        value={adresseRestaurant}
        onChange={setAdresseRestaurant}
      />
    </section>
  );
}
