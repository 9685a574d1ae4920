// A private CUPS scheduler for the printing tests: its own configuration, spool, logs and a
// socket in a temporary folder, queues that write their output to files. `lp` and `lpadmin`
// reach it through CUPS_SERVER only; the machine's own CUPS is never touched. Needs root
// (cupsd runs the filters as the `lp` user).
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startPrivateCupsd(t) {
  const root = mkdtempSync(join(tmpdir(), 'kioskadmin-cups-'));
  // The filters, run as `lp`, read the queues' PPDs under it; the queues write under out/.
  chmodSync(root, 0o755);
  for (const dir of ['spool', 'spool/tmp', 'cache', 'state', 'log', 'ppd', 'out']) mkdirSync(join(root, dir));
  chmodSync(join(root, 'out'), 0o1777);
  const socket = join(root, 'cups.sock');
  writeFileSync(
    join(root, 'cups-files.conf'),
    [
      `ServerRoot ${root}`,
      `RequestRoot ${root}/spool`,
      `TempDir ${root}/spool/tmp`,
      `CacheDir ${root}/cache`,
      `StateDir ${root}/state`,
      `ErrorLog ${root}/log/error_log`,
      `AccessLog ${root}/log/access_log`,
      `PageLog ${root}/log/page_log`,
      `Printcap ${root}/printcap`,
      'FileDevice Yes',
      'SystemGroup root',
      'User lp',
      'Group lp',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(root, 'cupsd.conf'),
    [
      `Listen ${socket}`,
      'LogLevel debug',
      'Browsing No',
      'WebInterface No',
      'DefaultPolicy default',
      '<Policy default>',
      '  <Limit All>',
      '    Order deny,allow',
      '  </Limit>',
      '</Policy>',
      '<Location />',
      '  Order allow,deny',
      '  Allow localhost',
      '</Location>',
      '',
    ].join('\n'),
  );
  const env = { ...process.env, CUPS_SERVER: socket, LC_ALL: 'C.UTF-8' };
  delete env.LPDEST;
  delete env.PRINTER;
  const cupsd = spawn('cupsd', ['-f', '-c', join(root, 'cupsd.conf'), '-s', join(root, 'cups-files.conf')], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let cupsdErrors = '';
  cupsd.stderr.on('data', (chunk) => (cupsdErrors += chunk));
  const ended = new Promise((resolve) => cupsd.once('exit', resolve));
  t.after(async () => {
    cupsd.kill('SIGTERM');
    await Promise.race([ended, sleep(5000)]);
    if (cupsd.exitCode === null && cupsd.signalCode === null) cupsd.kill('SIGKILL');
    if (!process.env.KIOSKADMIN_KEEP_CUPS) rmSync(root, { recursive: true, force: true });
  });

  const run = (program, args) =>
    execFileSync(program, args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  for (let attempt = 0; ; attempt++) {
    try {
      if (run('lpstat', ['-r']).includes('scheduler is running')) break;
    } catch {
      // not listening yet
    }
    if (attempt > 100 || cupsd.exitCode !== null) throw new Error(`cupsd did not start: ${cupsdErrors}`);
    await sleep(100);
  }

  return {
    root,
    socket,
    // What the program needs in its environment to print here.
    env: { CUPS_SERVER: socket },
    run,
    // A queue named `name` whose output (the PDF that CUPS's filters made) goes to out/<name>.pdf.
    addQueue(name, ppd) {
      const output = join(root, 'out', `${name}.pdf`);
      run('lpadmin', ['-p', name, '-E', '-v', `file:${output}`, '-P', ppd]);
      return output;
    },
    // Waits until no job is left to do and answers the queue's output, the finished file.
    async output(file, { ms = 60000 } = {}) {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
        if (run('lpstat', ['-W', 'not-completed', '-o']).trim() === '' && existsSync(file) && statSync(file).size > 0)
          return file;
      }
      throw new Error(`no output in ${file}:\n${this.log().slice(-4000)}`);
    },
    log: () => (existsSync(join(root, 'log/error_log')) ? readFileSync(join(root, 'log/error_log'), 'utf8') : ''),
  };
}
