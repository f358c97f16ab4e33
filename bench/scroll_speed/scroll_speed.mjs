// SPDX-License-Identifier: MIT
// Rows a second of the real program's scrolling capture on real applications at their
// defaults, in an Xvfb session with Openbox: a GTK 3 text view, an xterm with its TrueType
// font, and Chromium with a long page (smooth scrolling on). The time runs from the W that
// starts the capture to the scroll log's last line; the rows are the result's height.
//
//   GLIMRA_BINARY=build/ci/native/glimra node bench/scroll_speed/scroll_speed.mjs [targets]
//
// bench/scroll_speed/compare.sh runs it for two builds and prints the ratio.
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Session, root, sleep, waitFor } from '../../tests/e2e/lib/session.mjs';
import { Glimra } from '../../tests/e2e/lib/glimra.mjs';
import { lineReader, readLog, startScrollCapture } from '../../tests/e2e/lib/scroll.mjs';

const here = join(root, 'bench/scroll_speed');

// Waits for the scroll log to end, polled often so the time is not rounded to the poll.
async function timedCapture(glimra, session, overlay, area) {
  const before = (readLog(session) || []).join('\n');
  await glimra.captureWith('Print', overlay);
  await glimra.drag(...area);
  const start = process.hrtime.bigint();
  await glimra.pressToHide('w', overlay);
  for (;;) {
    const lines = readLog(session);
    if (lines && /^(result|error)/.test(lines.at(-1)) && lines.join('\n') !== before) {
      return { lines, seconds: Number(process.hrtime.bigint() - start) / 1e9 };
    }
    await sleep(5);
  }
}

async function gtkText(session) {
  const app = session.spawn('/usr/bin/python3', [join(here, 'text_view.py'), '3000', '640', '760'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const [x, y, w, h] = (await lineReader(app).next(/^ready /)).split(' ').slice(1).map(Number);
  return [x + 20, y + 20, x + w - 30, y + h - 20];
}

async function xterm(session) {
  const program = 'for i in range(1, 3001):\n' +
    '    print(f"\\x1b[3{i % 7 + 1}m{i:05d}\\x1b[0m " + "glimra scroll bench "[: i % 19 + 1] * (i % 4 + 1))\n' +
    'import time\ntime.sleep(3600)\n';
  session.spawn('xterm', ['-T', 'glimra-bench-xterm', '-fa', 'Monospace', '-bc', '-sl', '5000',
    '-geometry', '90x45+40+60', '-e', '/usr/bin/python3', '-c', program]);
  const id = (await session.run('xdotool', ['search', '--sync', '--onlyvisible', '--name',
    '^glimra-bench-xterm$'])).trim().split('\n')[0];
  const info = await session.run('xwininfo', ['-id', id]);
  const num = (l) => Number(info.match(new RegExp(`${l}:\\s+(-?\\d+)`))[1]);
  const [x, y, w, h] = [num('Absolute upper-left X'), num('Absolute upper-left Y'), num('Width'),
    num('Height')];
  await sleep(1500);  // the output ends within it
  await session.run('xdotool', ['mousemove', String(x + 200), String(y + 200)]);
  await session.run('xdotool', ['click', '--repeat', '700', '--delay', '1', '4']);
  await sleep(1000);
  return [x + 10, y + 10, x + w - 20, y + h - 10];
}

async function chromium(session) {
  const dir = mkdtempSync(join(tmpdir(), 'glimra-bench-chromium-'));
  const rows = Array.from({ length: 600 }, (_, i) =>
    `<p style="background:hsl(${(i * 37) % 360},60%,85%)">row ${i + 1}: ` +
    'lorem ipsum dolor sit amet '.repeat(1 + (i % 3)) + '</p>').join('\n');
  writeFileSync(join(dir, 'page.html'), '<!doctype html><meta charset="utf-8"><style>' +
    'body{margin:0;font:16px sans-serif;background:#fff} p{margin:0;padding:6px 12px}</style>' +
    `<body>${rows}</body>`);
  const args = ['--no-first-run', '--disable-gpu', '--disable-background-networking',
    `--user-data-dir=${join(dir, 'profile')}`, '--window-position=40,60',
    '--window-size=900,900', `file://${join(dir, 'page.html')}`];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  session.spawn('/usr/bin/chromium', args);
  const id = await waitFor('the Chromium window', async () => (await session.run('xdotool',
    ['search', '--onlyvisible', '--name', 'page.html'], { allowFail: true }))
    .trim().split('\n').filter(Boolean)[0], { timeout: 30000 });
  const info = await session.run('xwininfo', ['-id', id]);
  const num = (l) => Number(info.match(new RegExp(`${l}:\\s+(-?\\d+)`))[1]);
  const [x, y, w, h] = [num('Absolute upper-left X'), num('Absolute upper-left Y'), num('Width'),
    num('Height')];
  await sleep(3000);  // drawn
  return [x + 20, y + 140, x + w - 40, y + h - 30];
}

const targets = { gtk: gtkText, xterm, chromium };
const chosen = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(targets);
for (const name of chosen) {
  const session = await new Session().start({ width: 1920, height: 1080 });
  const glimra = new Glimra(session).start();
  try {
    const overlay = await glimra.overlayId();
    const area = await targets[name](session);
    const { lines, seconds } = await timedCapture(glimra, session, overlay, area);
    const m = lines.at(-1).match(/^result (\d+)x(\d+)$/);
    const rows = m ? Number(m[2]) : 0;
    const steps = lines.filter((l) => l.startsWith('step ')).length;
    console.log(`${name.padEnd(9)} ${String(rows).padStart(6)} rows in ${seconds.toFixed(2)} s: ` +
      `${Math.round(rows / seconds)} rows/s, ${steps} steps, ended "${lines.at(-2)}"`);
    if (process.env.GLIMRA_BENCH_LOG) console.log(lines.join("\n"));
  } finally {
    await glimra.stop();
    await session.stop();
  }
}
