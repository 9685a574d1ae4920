import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fakeHost, fakeService } from '../../test/fakes';
import { useColours } from '../../lib/state/colours-context';
import { useKioskIdentity } from '../../lib/state/kiosk-identity-context';
import { AppProviders } from './app-providers';

describe('ConfigurationProvider context objects', () => {
  it('are rebuilt only when one of their own values changes, and carry named setters', () => {
    fakeService({ load: () => new Promise<Response>(() => {}) });
    fakeHost();
    const seen: { colours: ReturnType<typeof useColours>; identity: ReturnType<typeof useKioskIdentity> }[] = [];
    function Probe() {
      seen.push({ colours: useColours(), identity: useKioskIdentity() });
      return null;
    }
    render(
      <AppProviders>
        <Probe />
      </AppProviders>,
    );
    const first = seen.at(-1)!;
    expect(Object.keys(first.identity).sort()).toEqual(['bornePrincipal', 'nomBorne', 'setBornePrincipal', 'setNomBorne']);
    expect(first.identity).toMatchObject({ nomBorne: '', bornePrincipal: true });
    act(() => first.identity.setNomBorne('Borne 7'));
    const second = seen.at(-1)!;
    expect(second.identity.nomBorne).toBe('Borne 7');
    expect(second.identity).not.toBe(first.identity);
    expect(second.colours).toBe(first.colours);
    expect(second.identity.setNomBorne).toBe(first.identity.setNomBorne);
    act(() => second.colours.setCouleurPrincipale('#abcdef'));
    const third = seen.at(-1)!;
    expect(third.colours.couleurPrincipale).toBe('#abcdef');
    expect(third.identity).toBe(second.identity);
  });
});
