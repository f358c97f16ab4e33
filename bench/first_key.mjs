// SPDX-License-Identifier: MIT
// Keys pressed the instant the overlay appears: how many are lost. Glimra under Xvfb and
// Openbox; each round presses Print, then at once either Escape (sent when the overlay is
// viewable) or a drag and Enter, and counts a round whose overlay stays up as a lost key.
//   node bench/first_key.mjs [rounds per kind, default 200]
import { Session, waitFor } from '../tests/e2e/lib/session.mjs';
import { Glimra } from '../tests/e2e/lib/glimra.mjs';
import { showPattern } from '../tests/e2e/lib/pattern.mjs';

const rounds = Number(process.argv[2] || 200);
const session = await new Session().start({ width: 1600, height: 900 });
await showPattern(session, 1600, 900);
const glimra = new Glimra(session).start();
const x = (...a) => session.run('xdotool', a);
const shown = () => glimra.visible(id).catch(() => false);
const gone = () => waitFor('the overlay to hide', async () => !(await shown()), { timeout: 3000 })
  .then(() => true, () => false);
let id;
try {
  id = await glimra.overlayId();
  await glimra.captureWith('Print', id);
  await glimra.pressToHide('Escape', id);
  const kinds = {
    'Print, Escape at map': async () => {
      await x('key', 'Print');
      await waitFor('the overlay to show', shown, { every: 1 });
      await x('key', 'Escape');
    },
    'Print, drag, Enter at once': async () => {
      await x('mousemove', '300', '300');
      await x('key', 'Print');
      await waitFor('the overlay to show', shown, { every: 1 });
      await x('mousedown', '1');
      await x('mousemove', '500', '400');
      await x('mouseup', '1');
      await x('key', 'Return');
    },
  };
  console.log(`${'kind'.padEnd(28)} ${'rounds'.padStart(7)} ${'lost'.padStart(6)}`);
  for (const [name, round] of Object.entries(kinds)) {
    let lost = 0;
    for (let i = 0; i < rounds; i++) {
      await round();
      if (!(await gone())) {
        lost++;
        await glimra.pressToHide('Escape', id);  // start the next round from hidden
      }
    }
    console.log(`${name.padEnd(28)} ${String(rounds).padStart(7)} ${String(lost).padStart(6)}`);
  }
} finally {
  await glimra.stop();
  await session.stop();
}
