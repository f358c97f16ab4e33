// SPDX-License-Identifier: MIT
// On KDE Plasma's KWin (virtual backend, one output): Print through KWin's fake input and the
// GlobalShortcuts portal to the dimmed frozen image on screen (read with ScreenShot2 on an 8 x 8
// square), and a copy: Enter on a selection to the PNG that wl-paste gets. Beside them, in the
// same session, ScreenShot2's own copy of the whole output, which every capture starts with.
//   node bench/kwin_latency.mjs [runs, default 10] [--build DIR]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { waitFor } from '../tests/e2e/lib/session.mjs';
import { cropRgb, parsePpm } from '../tests/e2e/lib/wayland_session.mjs';
import { KWinSession, kwinMissing } from '../tests/e2e/lib/kwin_session.mjs';

const args = process.argv.slice(2);
const runs = Number(args.find((a) => /^\d+$/.test(a)) || 10);
const [width, height] = [1920, 1080];
if (kwinMissing()) throw new Error(kwinMissing());

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `p50 ${at(0.5).toFixed(1)} ms, min ${sorted[0].toFixed(1)}, max ${sorted.at(-1).toFixed(1)}`;
};

const session = await new KWinSession().start({ width, height });
const o = session.outputs[0];
const square = [Math.round(width / 2), Math.round(height / 3), 8, 8];
const want = cropRgb({ width, pixels: o.pixels }, ...square);
const file = join(session.runtime, 'square.ppm');
const squareNow = async () => {
  await session.peer.send(`shot ${o.name} ${file} ${square.join(' ')}`);
  return parsePpm(readFileSync(file)).pixels;
};
const glimra = session.spawn(session.glimra, [], { stdio: ['ignore', 'ignore', 'inherit'] });
const result = { key: [], copy: [], floor: [] };
try {
  await waitFor('both keys bound', async () =>
    (await session.boundShortcuts()).includes("'capture-print'"), { timeout: 30000 });
  await session.pointAt(40, 40);
  const overlay = async () => {
    const t0 = performance.now();
    await session.press('Print');
    await waitFor('the dimmed image', async () => !(await squareNow()).equals(want),
      { timeout: 20000, every: 1 });
    return performance.now() - t0;
  };
  const bare = () => waitFor('the bare pattern', async () => (await squareNow()).equals(want),
    { timeout: 20000 });
  // The first capture after start is the cold one; it is not counted.
  const first = await overlay();
  await session.press('Escape');
  await bare();
  for (let i = 0; i < runs; i++) {
    result.key.push(await overlay());
    // A 600 x 400 area, copied: Enter to the PNG on the clipboard.
    await session.drag(300, 200, 900, 600);
    await session.run('wl-copy', ['--clear']);
    const t0 = performance.now();
    await session.press('Return');
    await session.clipboardPng();
    result.copy.push(performance.now() - t0);
    await bare();
    const t1 = performance.now();
    await session.grab(o.name);
    result.floor.push(performance.now() - t1);
  }
  console.log('| 1920 x 1080 on KWin 5.27 | figure |\n| --- | --- |');
  console.log(`| first capture after start | ${first.toFixed(1)} ms |`);
  console.log(`| Print (fake input -> portal) to the dimmed frozen image, ${runs} runs | ${stats(result.key)} |`);
  console.log(`| copy of 600 x 400: Enter to the PNG from wl-paste, ${runs} runs | ${stats(result.copy)} |`);
  console.log(`| ScreenShot2 of the whole output, read back by the test's peer, ${runs} runs | ${stats(result.floor)} |`);
} finally {
  glimra.kill('SIGTERM');
  await session.stop();
}
