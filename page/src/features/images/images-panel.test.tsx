import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import '../../lib/i18n';
import { ConfigurationProvider } from '../../app/providers/configuration-provider';
import type { PageState } from '../../lib/page-store';
import { usePageState } from '../../test/page-store';
import { fakeHost, fakeService, fullRecord, json, recordRead, type CommandCall } from '../../test/fakes';
import { ImagesPanel } from './images-panel';

// One scripted answer of the native side: a value, or a failure text.
type Answer = { ok: unknown } | { fail: string };
const ok = (value: unknown): Answer => ({ ok: value });
const fail = (text: string): Answer => ({ fail: text });

type Action = 'add carrousel' | 'add bandeau' | 'logo' | ['bin', 'carrousel' | 'bandeau', number];

interface Step {
  action: Action;
  answers: [string, Answer][];
  calls: CommandCall[];
  after: Partial<Pick<PageState, 'carrousel' | 'carrousel64b' | 'carrousel64bNames' | 'bandeau' | 'bandeau64b' | 'bandeau64bNames' | 'logo' | 'logo64b'>>;
  logged?: unknown[][];
}

interface Case {
  name: string;
  record?: Record<string, unknown>;
  start?: { carrousel64b?: string[]; bandeau64b?: string[]; logo64b?: string } | 'failed';
  steps: Step[];
}

const select = { cmd: 'select_and_save_image', args: {} };
const read = (...images: string[]) => ({ cmd: 'get_carrousel', args: { images } });
const del = (image: string) => ({ cmd: 'delete_carrousel', args: { image } });
const readLogo = (logo: string) => ({ cmd: 'get_logo', args: { logo } });
const READ_FAILED = ['Error processing image:', 'lost'];

// The record holds carrousel [c1, c2] (shown C1, C2), bandeau [b1] (B1), logo logo.png (L).
const cases: Case[] = [
  {
    name: 'adding a carousel image appends the returned name and re-reads the whole list',
    steps: [
      {
        action: 'add carrousel',
        answers: [['select_and_save_image', ok('c3.png')], ['get_carrousel', ok(['C1', 'C2', 'C3'])]],
        calls: [select, read('c1.png', 'c2.png', 'c3.png')],
        after: { carrousel: ['c1.png', 'c2.png', 'c3.png'], carrousel64b: ['C1', 'C2', 'C3'], carrousel64bNames: ['c1.png', 'c2.png', 'c3.png'], bandeau: ['b1.png'] },
      },
    ],
  },
  {
    name: 'adding a banner image to a record without a banner list starts the list',
    record: { imagesBandeau: undefined },
    start: { carrousel64b: ['C1', 'C2'], bandeau64b: [], logo64b: 'L' },
    steps: [
      {
        action: 'add bandeau',
        answers: [['select_and_save_image', ok('b9.png')], ['get_carrousel', ok(['B9'])]],
        calls: [select, read('b9.png')],
        after: { bandeau: ['b9.png'], bandeau64b: ['B9'], carrousel: ['c1.png', 'c2.png'] },
      },
    ],
  },
  {
    name: 'a cancelled dialog changes nothing and is only logged',
    steps: [
      {
        action: 'add carrousel',
        answers: [['select_and_save_image', fail('Pas de fichier sélectionné')]],
        calls: [select],
        after: { carrousel: ['c1.png', 'c2.png'], carrousel64b: ['C1', 'C2'] },
        logged: [['Pas de fichier sélectionné']],
      },
    ],
  },
  {
    name: 'a failed re-read after an addition keeps the name and the pictures shown so far',
    steps: [
      {
        action: 'add bandeau',
        answers: [['select_and_save_image', ok('b2.png')], ['get_carrousel', fail('lost')]],
        calls: [select, read('b1.png', 'b2.png')],
        after: { bandeau: ['b1.png', 'b2.png'], bandeau64b: ['B1'], bandeau64bNames: ['b1.png'] },
        logged: [READ_FAILED],
      },
    ],
  },
  {
    name: 'a bin deletes its entry’s file, then re-reads the list without it',
    steps: [
      {
        action: ['bin', 'carrousel', 0],
        answers: [['delete_carrousel', ok(null)], ['get_carrousel', ok(['C2'])]],
        calls: [del('c1.png'), read('c2.png')],
        after: { carrousel: ['c2.png'], carrousel64b: ['C2'] },
      },
    ],
  },
  {
    name: 'deleting the last banner image leaves an empty list',
    steps: [
      {
        action: ['bin', 'bandeau', 0],
        answers: [['delete_carrousel', ok(null)], ['get_carrousel', ok([])]],
        calls: [del('b1.png'), read()],
        after: { bandeau: [], bandeau64b: [] },
      },
    ],
  },
  {
    name: 'a failed deletion leaves both lists as they were',
    steps: [
      {
        action: ['bin', 'carrousel', 1],
        answers: [['delete_carrousel', fail("Impossible de supprimer l'image : Permission denied (os error 13)")]],
        calls: [del('c2.png')],
        after: { carrousel: ['c1.png', 'c2.png'], carrousel64b: ['C1', 'C2'] },
        logged: [["Impossible de supprimer l'image : Permission denied (os error 13)"]],
      },
    ],
  },
  {
    name: 'the same picture chosen twice stands twice; its bin removes both entries and the file',
    steps: [
      {
        action: 'add carrousel',
        answers: [['select_and_save_image', ok('p.png')], ['get_carrousel', ok(['C1', 'C2', 'P'])]],
        calls: [select, read('c1.png', 'c2.png', 'p.png')],
        after: { carrousel: ['c1.png', 'c2.png', 'p.png'] },
      },
      {
        action: 'add carrousel',
        answers: [['select_and_save_image', ok('p.png')], ['get_carrousel', ok(['C1', 'C2', 'P', 'P'])]],
        calls: [select, read('c1.png', 'c2.png', 'p.png', 'p.png')],
        after: { carrousel: ['c1.png', 'c2.png', 'p.png', 'p.png'], carrousel64b: ['C1', 'C2', 'P', 'P'] },
      },
      {
        action: ['bin', 'carrousel', 3],
        answers: [['delete_carrousel', ok(null)], ['get_carrousel', ok(['C1', 'C2'])]],
        calls: [del('p.png'), read('c1.png', 'c2.png')],
        after: { carrousel: ['c1.png', 'c2.png'], carrousel64b: ['C1', 'C2'] },
      },
    ],
  },
  {
    name: 'a file the banner still names stays in the folder: the carousel entry alone goes',
    record: { imagesCarrousel: ['c1.png', 'shared.png'], imagesBandeau: ['shared.png'] },
    start: { carrousel64b: ['C1', 'S'], bandeau64b: ['S'], logo64b: 'L' },
    steps: [
      {
        action: ['bin', 'carrousel', 1],
        answers: [['get_carrousel', ok(['C1'])]],
        calls: [read('c1.png')],
        after: { carrousel: ['c1.png'], carrousel64b: ['C1'], bandeau: ['shared.png'], bandeau64b: ['S'] },
      },
    ],
  },
  {
    name: 'a file that is the logo stays in the folder when its banner entry goes',
    record: { imagesBandeau: ['logo.png', 'b1.png'] },
    start: { carrousel64b: ['C1', 'C2'], bandeau64b: ['L', 'B1'], logo64b: 'L' },
    steps: [
      {
        action: ['bin', 'bandeau', 0],
        answers: [['get_carrousel', ok(['B1'])]],
        calls: [read('b1.png')],
        after: { bandeau: ['b1.png'], bandeau64b: ['B1'], logo: 'logo.png', logo64b: 'L' },
      },
    ],
  },
  {
    name: 'after a failed re-read the deleted picture leaves the shown list, so the next bin deletes the image beside it',
    record: { imagesCarrousel: ['c1.png', 'c2.png', 'c3.png'] },
    start: { carrousel64b: ['C1', 'C2', 'C3'], bandeau64b: ['B1'], logo64b: 'L' },
    steps: [
      {
        action: ['bin', 'carrousel', 0],
        answers: [['delete_carrousel', ok(null)], ['get_carrousel', fail('lost')]],
        calls: [del('c1.png'), read('c2.png', 'c3.png')],
        after: { carrousel: ['c2.png', 'c3.png'], carrousel64b: ['C2', 'C3'], carrousel64bNames: ['c2.png', 'c3.png'] },
        logged: [READ_FAILED],
      },
      {
        action: ['bin', 'carrousel', 1],
        answers: [['delete_carrousel', ok(null)], ['get_carrousel', ok(['C2'])]],
        calls: [del('c3.png'), read('c2.png')],
        after: { carrousel: ['c2.png'], carrousel64b: ['C2'] },
      },
    ],
  },
  {
    name: 'when the start-up read failed nothing is shown, so no bin can delete anything',
    start: 'failed',
    steps: [
      {
        action: 'add carrousel',
        answers: [['select_and_save_image', ok('c3.png')], ['get_carrousel', ok(['C1', '', 'C3'])]],
        calls: [select, read('c1.png', 'c2.png', 'c3.png')],
        after: { carrousel: ['c1.png', 'c2.png', 'c3.png'], carrousel64b: ['C1', '', 'C3'] },
      },
    ],
  },
  {
    name: 'changing the logo stores the new name, then reads it',
    steps: [
      {
        action: 'logo',
        answers: [['select_and_save_image', ok('logo2.png')], ['get_logo', ok('L2')]],
        calls: [select, readLogo('logo2.png')],
        after: { logo: 'logo2.png', logo64b: 'L2' },
      },
    ],
  },
  {
    name: 'a failed logo read keeps the previous picture while the new name is kept',
    steps: [
      {
        action: 'logo',
        answers: [['select_and_save_image', ok('logo2.png')], ['get_logo', fail('lost')]],
        calls: [select, readLogo('logo2.png')],
        after: { logo: 'logo2.png', logo64b: 'L' },
        logged: [READ_FAILED],
      },
    ],
  },
];

let state: PageState;
function Probe() {
  state = usePageState();
  return null;
}

function setUp(testCase: Case) {
  const record = fullRecord(testCase.record);
  fakeService({ load: () => json(record) });
  const start = testCase.start ?? { carrousel64b: ['C1', 'C2'], bandeau64b: ['B1'], logo64b: 'L' };
  const queue: [string, Answer][] = [];
  const answer = (cmd: string, startValue: unknown) => () => {
    // The first three calls are the reads of the start-up load.
    if (host.calls.length <= 3) {
      if (start === 'failed') throw 'unreadable';
      return startValue;
    }
    const next = queue.shift();
    if (!next || next[0] !== cmd) throw new Error(`unexpected ${cmd}; expected ${next?.[0]}`);
    if ('fail' in next[1]) throw next[1].fail;
    return next[1].ok;
  };
  const startList = (args: Record<string, unknown>) =>
    start === 'failed'
      ? []
      : String(args.images) === String(record.imagesBandeau)
        ? start.bandeau64b
        : start.carrousel64b;
  const host = fakeHost({
    get_carrousel: (args) => answer('get_carrousel', startList(args))(),
    get_logo: () => answer('get_logo', start === 'failed' ? '' : start.logo64b)(),
    select_and_save_image: () => answer('select_and_save_image', null)(),
    delete_carrousel: () => answer('delete_carrousel', null)(),
  });
  return { host, queue };
}

async function perform(action: Action) {
  const user = userEvent.setup();
  if (action === 'add carrousel') await user.click(screen.getByRole('button', { name: 'Ajouter une image' }));
  else if (action === 'add bandeau') await user.click(screen.getByRole('button', { name: 'Ajouter un bandeau' }));
  else if (action === 'logo') await user.click(screen.getByRole('button', { name: 'Changer de logo' }));
  else {
    const title = action[1] === 'carrousel' ? 'Carrousel' : 'Bandeau';
    await user.click(screen.getByRole('button', { name: `Supprimer l'image ${title} ${action[2] + 1}` }));
  }
}

describe('images panels', () => {
  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });

  it.each(cases)('$name', async (testCase) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { host, queue } = setUp(testCase);
    render(
      <ConfigurationProvider>
        <ImagesPanel />
        <Probe />
      </ConfigurationProvider>,
    );
    await recordRead(host);
    await waitFor(() => expect(host.calls).toHaveLength(3));
    await act(async () => {});
    errors.mockClear();
    let seen = host.calls.length;
    for (const step of testCase.steps) {
      queue.push(...step.answers);
      await perform(step.action);
      await waitFor(() => expect(host.calls.slice(seen)).toEqual(step.calls));
      await waitFor(() => expect(queue).toEqual([]));
      await act(async () => {});
      seen = host.calls.length;
      expect(state).toMatchObject(step.after);
      expect(errors.mock.calls).toEqual(step.logged ?? []);
      errors.mockClear();
    }
    expect(host.calls.slice(seen)).toEqual([]);
  });

  it('shows an entry per shown picture, the logo, and empty places for unreadable ones', async () => {
    const { host } = setUp({ name: '', start: { carrousel64b: ['QQ==', ''], bandeau64b: [], logo64b: '' }, steps: [] });
    render(
      <ConfigurationProvider>
        <ImagesPanel />
      </ConfigurationProvider>,
    );
    await recordRead(host);
    await waitFor(() => expect(screen.getAllByRole('button', { name: /^Supprimer l'image Carrousel/ })).toHaveLength(2));
    expect(screen.getByAltText('Carrousel 1')).toHaveAttribute('src', 'data:image;base64,QQ==');
    expect(screen.getByAltText('Carrousel 2')).not.toHaveAttribute('src');
    expect(screen.queryAllByRole('button', { name: /^Supprimer l'image Bandeau/ })).toHaveLength(0);
    expect(screen.getByAltText('Logo')).not.toHaveAttribute('src');
    for (const title of ['Carrousel', 'Bandeau', 'Logo']) expect(screen.getByRole('heading', { name: title })).toBeInTheDocument();
  });
});
