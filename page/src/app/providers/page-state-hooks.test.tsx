import { act, render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fakeHost, fakeService } from '../../test/fakes';
import type { PageState } from '../../lib/page-store';
import { usePage } from '../../lib/state/page-store-context';
import { usePageState } from '../../test/page-store';
import { ConfigurationProvider } from './configuration-provider';

describe('the shared state hooks', () => {
  it('re-render a component only for the values it reads, and carry named, stable setters', () => {
    fakeService({ load: () => new Promise<Response>(() => {}) });
    fakeHost();
    const renders = { name: 0, colour: 0 };
    let identity!: Pick<PageState, 'nomBorne' | 'setNomBorne' | 'setBornePrincipal'>;
    let colours!: Pick<PageState, 'couleurPrincipale' | 'setCouleurPrincipale' | 'setCouleurSecondaire'>;
    let whole!: PageState;
    function NameReader() {
      renders.name += 1;
      identity = usePage('nomBorne', 'setNomBorne', 'setBornePrincipal');
      return null;
    }
    function ColourReader() {
      renders.colour += 1;
      colours = usePage('couleurPrincipale', 'setCouleurPrincipale', 'setCouleurSecondaire');
      return null;
    }
    function WholeState() {
      whole = usePageState();
      return null;
    }
    render(
      <ConfigurationProvider>
        <NameReader />
        <ColourReader />
        <WholeState />
      </ConfigurationProvider>,
    );
    const first = { ...renders, setNomBorne: identity.setNomBorne };
    expect(identity.nomBorne).toBe('');

    act(() => identity.setNomBorne('Borne 7'));
    expect(identity.nomBorne).toBe('Borne 7');
    expect(renders).toEqual({ name: first.name + 1, colour: first.colour });
    expect(identity.setNomBorne).toBe(first.setNomBorne);

    act(() => colours.setCouleurPrincipale('#abcdef'));
    expect(colours.couleurPrincipale).toBe('#abcdef');
    expect(renders).toEqual({ name: first.name + 1, colour: first.colour + 1 });

    // A value of the same group that the component does not read does not re-render it either.
    act(() => identity.setBornePrincipal(false));
    act(() => colours.setCouleurSecondaire('#123456'));
    expect(renders).toEqual({ name: first.name + 1, colour: first.colour + 1 });
    expect(identity.nomBorne).toBe('Borne 7');
    expect(whole).toMatchObject({ nomBorne: 'Borne 7', bornePrincipal: false, couleurSecondaire: '#123456' });
  });
});
