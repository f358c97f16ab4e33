// SPDX-License-Identifier: MIT
// Hotkey to the dimmed frozen image on screen on sway (headless, pixman renderer), and what a
// second start costs: the key reaches sway through a virtual keyboard, sway's binding starts
// `glimra --capture`, which pokes the running copy and ends. The screen is read with grim on a
// small square until it is no longer the pattern; Escape and the bare pattern end each run.
//   node bench/wayland_latency.mjs [runs per size, default 10] [--build DIR]
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { root, waitFor } from '../tests/e2e/lib/session.mjs';
import { WaylandSession, cropRgb, parsePpm } from '../tests/e2e/lib/wayland_session.mjs';

const args = process.argv.slice(2);
const runs = Number(args.find((a) => /^\d+$/.test(a)) || 10);
const buildAt = args.indexOf('--build');
const build = buildAt >= 0 ? args[buildAt + 1] : join(root, 'build/ci');
const glimraBinary = join(build, 'native/glimra');
const sizes = [[1920, 1080], [3840, 2160]];

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `p50 ${at(0.5).toFixed(1)} ms, min ${sorted[0].toFixed(1)}, max ${sorted.at(-1).toFixed(1)}`;
};

async function measure(width, height) {
  const session = await new WaylandSession().start({
    outputs: [[width, height, 0, 0]],
    config: [`bindsym Print exec ${glimraBinary} --capture`],
  });
  const o = session.output('HEADLESS-1');
  const square = [Math.round(width / 2), Math.round(height / 3), 8, 8];
  const want = cropRgb({ width, pixels: o.pixels }, ...square);
  const squareNow = async () => parsePpm(await session.run('grim',
    ['-t', 'ppm', '-g', `${square[0]},${square[1]} ${square[2]}x${square[3]}`, '-'],
    { encoding: 'buffer' })).pixels;
  const glimra = session.spawn(glimraBinary, [], { stdio: ['ignore', 'ignore', 'inherit'] });
  const result = { key: [], poke: [], start: [] };
  try {
    await waitFor('Glimra to listen', () =>
      existsSync(join(session.runtime, 'glimra/instance.sock')), { timeout: 30000 });
    await session.pointAt(40, 40);
    const once = async (request) => {
      const t0 = performance.now();
      const poke = await request();
      await waitFor('the dimmed image', async () => !(await squareNow()).equals(want),
        { timeout: 20000, every: 1 });
      const shown = performance.now() - t0;
      await session.keyboard.press('Escape');
      await waitFor('the bare pattern', async () => (await squareNow()).equals(want),
        { timeout: 20000 });
      return { shown, poke };
    };
    const secondStart = () => new Promise((resolve) => {
      const t0 = performance.now();
      const [cmd, argv] = session.wrap(glimraBinary, ['--capture']);
      const child = spawn(cmd, argv, { env: session.env, stdio: 'ignore' });
      child.once('exit', () => resolve(performance.now() - t0));
    });
    // The first capture after start is the cold one; it is not counted.
    const first = await once(() => session.keyboard.press('Print'));
    result.first = first.shown;
    for (let i = 0; i < runs; i++) {
      result.key.push((await once(() => session.keyboard.press('Print'))).shown);
      result.start.push((await once(secondStart)).shown);
    }
    // How long the second start itself lives: its spawn to its exit.
    for (let i = 0; i < runs; i++) result.poke.push((await once(secondStart)).poke);
  } finally {
    glimra.kill('SIGTERM');
    await session.stop();
  }
  return result;
}

const rows = [];
for (const [w, h] of sizes) {
  const r = await measure(w, h);
  rows.push([`${w} x ${h}`, 'first capture after start', `${r.first.toFixed(1)} ms`]);
  rows.push([`${w} x ${h}`, `Print (sway binding) to pixels, ${runs} runs`, stats(r.key)]);
  rows.push([`${w} x ${h}`, `glimra --capture spawned to pixels, ${runs} runs`, stats(r.start)]);
  rows.push([`${w} x ${h}`, `second start: spawn to exit, ${runs} runs`, stats(r.poke)]);
}
console.log('| output | what | figure |\n| --- | --- | --- |');
for (const row of rows) console.log(`| ${row.join(' | ')} |`);
