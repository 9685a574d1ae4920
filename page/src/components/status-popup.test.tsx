import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import '../lib/i18n';
import { StatusPopup } from './status-popup';

describe('StatusPopup', () => {
  it('waits without a button while the test runs', () => {
    render(<StatusPopup typePopup="testtpe" state="EN_COURS" message="" label="" handler={vi.fn()} />);
    expect(screen.getByRole('dialog', { name: 'Test TPE' })).toHaveClass('popup-container');
    expect(screen.getByText('Veuillez patienter...')).toBeInTheDocument();
    expect(screen.getByRole('progressbar')).toBeInTheDocument();
    expect(screen.queryByRole('button')).not.toBeInTheDocument();
  });

  it('names the profile on success and closes with false', async () => {
    const handler = vi.fn();
    render(<StatusPopup typePopup="testtpe" state="REUSSI" message="" label="RESTO 42" handler={handler} />);
    expect(screen.getByText('Test du TPE réussi ! Vous êtes connecté avec le profil RESTO 42.')).toHaveClass('popup-status-reussi');
    await userEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(handler).toHaveBeenCalledWith(false);
  });

  it('shows the failure with its message, and the warning in its own colour', () => {
    const { unmount } = render(<StatusPopup typePopup="testtpe" state="ECHEC" message="Connexion refusée" label="" handler={vi.fn()} />);
    expect(screen.getByText('Le test du TPE a échoué.')).toHaveClass('popup-status-echec');
    expect(screen.getByText('Connexion refusée')).toBeInTheDocument();
    unmount();
    render(<StatusPopup typePopup="traduction" state="AVERTISSEMENT" message="Titre de la page" label="" handler={vi.fn()} />);
    expect(screen.getByRole('dialog', { name: 'Champs vides' })).toBeInTheDocument();
    expect(screen.getByText('Les champs suivants sont vides :')).toHaveClass('popup-status-avertissement');
    expect(screen.getByText('Titre de la page')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'OK' })).toHaveClass('popup-bouton');
  });
});
