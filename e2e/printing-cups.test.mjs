// "Tester l'imprimante" through a real CUPS: the real program's `test_ticket`, the real `lp`, a
// private cupsd with an 80 mm receipt queue and an A4 queue whose outputs (the PDF that CUPS's
// own filters made) are read back with poppler. Root only (cupsd runs its filters as `lp`).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startProgram, makeSandbox } from './harness.mjs';
import { startPrivateCupsd } from './private-cupsd.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const mm = (value) => (value * 72) / 25.4;
const marginMm = 5; // fed above the first line and below the last (kRollMarginMm)

const pageSize = (pdf) => {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  const [, width, height] = info.match(/Page size:\s+([\d.]+) x ([\d.]+)/);
  return { width: Number(width), height: Number(height) };
};
const text = (pdf) => execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
// Every line of text with its words' boxes (points, y downwards).
const lines = (pdf) => {
  const html = execFileSync('pdftotext', ['-bbox-layout', pdf, '-'], { encoding: 'utf8' });
  const found = [];
  const element = /<(line|word) xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)/g;
  for (const [, kind, ...rest] of html.matchAll(element)) {
    const [xMin, yMin, xMax, yMax] = rest.slice(0, 4).map(Number);
    if (kind === 'line') found.push({ xMin, yMin, xMax, yMax, words: [] });
    else found.at(-1).words.push({ xMin, yMin, xMax, yMax, text: rest[4] });
  }
  return found.map((line) => ({ ...line, text: line.words.map((word) => word.text).join(' ') }));
};
const lineOf = (all, wanted) => all.find((line) => line.text === wanted) ?? assert.fail(`no line "${wanted}"`);

// How the printed ticket stands against the document: the scale of a 10-point line, how far
// below the document's own place the first line stands, and where.
function compare(printed, document) {
  const out = lines(printed);
  const doc = lines(document);
  const outLine = lineOf(out, 'Vous remercie de votre visite');
  const docLine = lineOf(doc, 'Vous remercie de votre visite');
  return {
    heightScale: (outLine.yMax - outLine.yMin) / (docLine.yMax - docLine.yMin),
    widthScale: (outLine.xMax - outLine.xMin) / (docLine.xMax - docLine.xMin),
    topShift: out[0].yMin - doc[0].yMin,
    top: out[0].yMin,
    contentBottom: doc.at(-1).yMax,
  };
}

test(
  'Tester l\'imprimante prints legibly at 1:1 on a receipt roll and on A4, and logs why CUPS refused',
  { skip: process.getuid?.() !== 0 && 'needs root (CI runs as root): the private cupsd runs its filters as lp' },
  async (t) => {
    const cups = await startPrivateCupsd(t);
    const receipt = cups.addQueue('Recu', join(here, 'cups/receipt-80mm.ppd'));
    const office = cups.addQueue('Bureau', join(here, 'cups/office-a4.ppd'));

    const sandbox = makeSandbox();
    const program = await startProgram(t, { sandbox, env: { ...cups.env, LC_ALL: 'C.UTF-8' } });
    const ticket = join(sandbox.dirs.runtime, 'test.pdf');
    const data = ['Le Bistrot du Port', '12 quai des Pêcheurs, 17000 La Rochelle', '16/12/2026', '12:30:00'];
    // Each test answers null; the log lines it added are its verdict.
    const print = async (expected) => {
      const before = program.stderr().length;
      assert.deepEqual(await program.call('test_ticket', { data }), { ok: true, value: null });
      const added = await program.stderrWhen((all) => all.slice(before).includes(expected.at(-1)));
      assert.deepEqual(
        added
          .slice(before)
          .split('\n')
          .filter((line) => /^(Impression |\[ERROR\] (Echec impression|lp))/.test(line)),
        expected,
      );
    };

    await t.test('no default destination', () =>
      print(['[ERROR] Echec impression', '[ERROR] lp: Error - No default destination.']),
    );

    await t.test('receipt queue: the roll is cut to the content and its margins, the text at 1:1', async () => {
      cups.run('lpadmin', ['-d', 'Recu']);
      await print(['Impression réussie']);
      await cups.output(receipt);
      const printed = text(receipt);
      assert.match(printed, /Le Bistrot du Port/);
      assert.match(printed, /Total : 0\.00€/);
      const page = pageSize(receipt);
      const fit = compare(receipt, ticket);
      t.diagnostic(`receipt: ${JSON.stringify({ page, fit })}`);
      assert.ok(Math.abs(page.width - mm(80)) < 1, `80 mm wide: ${page.width} pt`);
      assert.ok(page.height >= fit.contentBottom, 'nothing cut');
      // The margins, and at most a point of rounding each way of the media's tenths of a millimetre.
      assert.ok(page.height <= fit.contentBottom + 2 * mm(marginMm) + 4, `${page.height} pt of paper`);
      assert.ok(Math.abs(fit.heightScale - 1) <= 0.1, `height scale ${fit.heightScale}`);
      assert.ok(Math.abs(fit.widthScale - 1) <= 0.1, `width scale ${fit.widthScale}`);
      assert.ok(Math.abs(fit.topShift - mm(marginMm)) <= 2, `top ${fit.topShift}`);
    });

    await t.test('A4 queue: the ticket at 1:1 at the top of the sheet, inside its printable area', async () => {
      cups.run('lpadmin', ['-d', 'Bureau']);
      await print(['Impression réussie']);
      await cups.output(office);
      assert.match(text(office), /Le Bistrot du Port[\s\S]*Total : 0\.00€/);
      const page = pageSize(office);
      const fit = compare(office, ticket);
      t.diagnostic(`A4: ${JSON.stringify({ page, fit })}`);
      assert.deepEqual([Math.round(page.width), Math.round(page.height)], [595, 842]);
      assert.ok(Math.abs(fit.heightScale - 1) <= 0.1, `height scale ${fit.heightScale}`);
      assert.ok(Math.abs(fit.widthScale - 1) <= 0.1, `width scale ${fit.widthScale}`);
      assert.ok(Math.abs(fit.topShift - mm(marginMm)) <= 2, `top ${fit.topShift}`);
      // office-a4.ppd: nothing printed within 12 pt of the edges.
      assert.ok(fit.top >= 12, `first line at ${fit.top} pt`);
    });

    await t.test('a queue that refuses jobs', async () => {
      cups.run('lpadmin', ['-d', 'Recu']);
      cups.run('cupsreject', ['-r', 'Rouleau vide', 'Recu']);
      await print(['[ERROR] Echec impression', '[ERROR] lp: Destination "Recu" is not accepting jobs.']);
      cups.run('cupsaccept', ['Recu']);
    });

    await t.test('a stopped queue keeps the ticket', async () => {
      cups.run('cupsdisable', ['-r', 'Capot ouvert', 'Recu']);
      const before = program.stderr().length;
      assert.deepEqual(await program.call('test_ticket', { data }), { ok: true, value: null });
      const added = (await program.stderrWhen((all) => all.slice(before).includes('Capot ouvert'))).slice(before);
      assert.match(
        added,
        /^\[ERROR\] Impression en attente, file arrêtée : printer Recu disabled since .+ - Capot ouvert$/m,
      );
      assert.doesNotMatch(added, /Impression réussie/);
      assert.match(cups.run('lpstat', ['-o', 'Recu']), /^Recu-\d+ /);
    });

    if (process.env.KIOSKADMIN_CUPS_OUTPUT) {
      mkdirSync(process.env.KIOSKADMIN_CUPS_OUTPUT, { recursive: true });
      for (const file of [receipt, office, ticket])
        copyFileSync(file, join(process.env.KIOSKADMIN_CUPS_OUTPUT, file.split('/').at(-1)));
    }
  },
);
