// "Paramètres techniques": the card payment link's parameters and the two device tests.

import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import Accordion from '@mui/material/Accordion';
import AccordionDetails from '@mui/material/AccordionDetails';
import AccordionSummary from '@mui/material/AccordionSummary';
import CircularProgress from '@mui/material/CircularProgress';
import CreditCardIcon from '@mui/icons-material/CreditCard';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import LanguageIcon from '@mui/icons-material/Language';
import LockIcon from '@mui/icons-material/Lock';
import PhoneAndroidIcon from '@mui/icons-material/PhoneAndroid';
import PrintIcon from '@mui/icons-material/Print';
import QuizIcon from '@mui/icons-material/Quiz';
import SettingsIcon from '@mui/icons-material/Settings';
import { UnderlinedTextField } from '../../components/underlined-text-field';
import { usePage } from '../../lib/state/page-store-context';
import { useTicketTest } from './use-ticket-test';
import './technical-parameters-panel.css';

/** A section that opens and closes on a click on its header, an icon and a title. */
function Section({
  startOpen,
  icon,
  title,
  summaryClassName,
  className,
  children,
}: {
  startOpen: boolean;
  icon: ReactNode;
  title: string;
  summaryClassName?: string;
  className?: string;
  children: ReactNode;
}) {
  const [open, setOpen] = useState(startOpen);
  return (
    <Accordion
      disableGutters
      // Square for the toolkit, so that the sheet's own corners apply to every section alike.
      square
      expanded={open}
      onChange={(_event, expanded) => setOpen(expanded)}
      className={`preview-parametres-accordion ${className ?? ''}`}
    >
      <AccordionSummary expandIcon={<ExpandMoreIcon />} className={summaryClassName}>
        <span className="preview-parametres-accordion-summary-container">
          {icon}
          {title}
        </span>
      </AccordionSummary>
      <AccordionDetails className="preview-parametres-accordion-details-container">{children}</AccordionDetails>
    </Accordion>
  );
}

function TestButton({ icon, label, underWay, onClick }: { icon: ReactNode; label: string; underWay: boolean; onClick: () => void }) {
  return (
    <button type="button" className="preview-parametres-bouton" onClick={onClick} aria-label={label} aria-busy={underWay}>
      {underWay ? (
        <CircularProgress size={20} className="preview-parametres-circularprogress" />
      ) : (
        <>
          {icon}
          <span>{label}</span>
        </>
      )}
    </button>
  );
}

export function TechnicalParametersPanel() {
  const { t } = useTranslation();
  const { idBorne, setIdBorne, urlNepting, setUrlNepting, codeMarchandNepting, setCodeMarchandNepting, ipTpe, setIpTpe, bornePrincipal } = usePage(
    'idBorne', 'setIdBorne', 'urlNepting', 'setUrlNepting', 'codeMarchandNepting', 'setCodeMarchandNepting', 'ipTpe', 'setIpTpe', 'bornePrincipal',
  );
  // Closed on the main screen, open on the secondary one: read once, when the panel is first shown.
  const [startOpen] = useState(bornePrincipal !== true);
  const { terminalTest, startTerminalTest } = usePage('terminalTest', 'startTerminalTest');
  const ticket = useTicketTest();

  return (
    <div className="preview-parametres">
      <Section
        startOpen={startOpen}
        summaryClassName="preview-parametres-accordion-summary"
        icon={<SettingsIcon />}
        title={t('preview.parametres.titre')}
      >
        <Section
          startOpen={startOpen}
          className="preview-parametres-nepting"
          icon={<CreditCardIcon />}
          title={t('preview.parametres.nepting')}
        >
          <UnderlinedTextField label={t('preview.parametres.idborne')} icon={<PhoneAndroidIcon />} value={idBorne ?? ''} onChange={setIdBorne} />
          <UnderlinedTextField label={t('preview.parametres.webservice')} icon={<LanguageIcon />} value={urlNepting ?? ''} onChange={setUrlNepting} />
          <UnderlinedTextField
            label={t('preview.parametres.coderestaurant')}
            icon={<LockIcon />}
            value={codeMarchandNepting ?? ''}
            onChange={setCodeMarchandNepting}
          />
          <UnderlinedTextField label={t('preview.parametres.tpe')} icon={<LanguageIcon />} value={ipTpe ?? ''} onChange={setIpTpe} />
        </Section>
        <Section
          startOpen={startOpen}
          icon={<QuizIcon />}
          title={t('preview.parametres.tests')}
        >
          <TestButton icon={<CreditCardIcon />} label={t('preview.parametres.boutontpe')} underWay={terminalTest.underWay} onClick={startTerminalTest} />
          <TestButton icon={<PrintIcon />} label={t('preview.parametres.boutonticket')} underWay={ticket.underWay} onClick={ticket.start} />
        </Section>
      </Section>
    </div>
  );
}
