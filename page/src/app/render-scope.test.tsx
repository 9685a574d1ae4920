// React's Profiler over the images panel: a keystroke elsewhere in the page commits nothing in
// it, before and after its own buttons have run.
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Profiler } from 'react';
import { describe, expect, it, vi } from 'vitest';
import '../lib/i18n';
import { ImagesPanel } from '../features/images/images-panel';
import { KioskParametersPanel } from '../features/kiosk-parameters/kiosk-parameters-panel';
import { fakeHost, fakeService, fullRecord, json, recordRead } from '../test/fakes';
import { ConfigurationProvider } from './providers/configuration-provider';

describe('the images panel', () => {
  it('re-renders for its own pictures only, not for a keystroke elsewhere, also after an image action', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    fakeService({ load: () => json(fullRecord({ imagesCarrousel: ['c1.png'], imagesBandeau: ['b1.png'] })) });
    const chosen = ['c2.png', 'logo2.png'];
    const host = fakeHost({
      get_carrousel: (args) => (args.images as string[]).map((name) => btoa(name)),
      get_logo: (args) => btoa(String(args.logo)),
      select_and_save_image: () => chosen.shift(),
    });
    let commits = 0;
    const user = userEvent.setup();
    render(
      <ConfigurationProvider>
        <KioskParametersPanel />
        <Profiler id="images" onRender={() => (commits += 1)}>
          <ImagesPanel />
        </Profiler>
      </ConfigurationProvider>,
    );
    await recordRead(host);
    await screen.findByAltText('Carrousel 1');
    await act(async () => {});
    const name = screen.getByLabelText('Nom de la borne');
    const typeElsewhere = async (text: string) => {
      commits = 0;
      await user.type(name, text);
      expect(commits, `keystrokes "${text}"`).toBe(0);
    };

    await typeElsewhere('ab');
    const actions = [
      { button: 'Ajouter une image', shows: () => screen.findByAltText('Carrousel 2') },
      { button: 'Changer de logo', shows: () => waitFor(() => expect(screen.getByAltText('Logo')).toHaveAttribute('src', `data:image;base64,${btoa('logo2.png')}`)) },
    ];
    for (const { button, shows } of actions) {
      commits = 0;
      await user.click(screen.getByRole('button', { name: button }));
      await shows();
      expect(commits, button).toBeGreaterThan(0);
      await typeElsewhere('cd');
    }
    expect(name).toHaveValue(`${fullRecord().nomBorne}abcdcd`);
  });
});
