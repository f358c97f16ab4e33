// SPDX-License-Identifier: MIT
// An output at scale 1.5 on sway: GTK 3 draws the overlay at 2 and the compositor scales it
// down, yet a copied area holds the output's own pixels, one for one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { binary, waitFor } from './lib/session.mjs';
import { WaylandGlimra, WaylandSession, cropRgb, pngPixels } from './lib/wayland_session.mjs';

test('at scale 1.5 a drag and Enter copy the output\'s own pixels', async () => {
  const session = await new WaylandSession().start({
    outputs: [[1920, 1080, 0, 0]], config: [`bindsym Print exec ${binary} --capture`],
  });
  const o = session.output('HEADLESS-1');
  const glimra = new WaylandGlimra(session).start();
  try {
    await session.swaymsg('output HEADLESS-1 scale 1.5');
    await waitFor('the output laid out at 1.5', async () => {
      const [got] = JSON.parse(await session.run('swaymsg', ['-t', 'get_outputs', '-r']));
      return got.scale === 1.5 && got.rect.width === 1280;
    });
    await glimra.listening();
    // The pointer is parked outside the area; what grim copies is the truth, once the
    // background's own client has drawn it again at 1.5 (it does so in its own time, and a
    // frame taken before that made the overlay's wait below pass on the redraw). Drawn again,
    // the corner shows the background colour around the centred picture, not its black pixel.
    await session.pointAt(1800, 1000);
    let last = null;
    const before = await waitFor('the background drawn again at 1.5', async () => {
      const now = await session.grab(o.name);
      const redrawn = !now.pixels.subarray(0, 3).equals(o.pixels.subarray(0, 3));
      const settled = last !== null && now.pixels.equals(last.pixels);
      last = now;
      return redrawn && settled && now;
    });
    await session.keyboard.press('Print');
    // The overlay dims what the screen showed.
    const dimmed = await waitFor('the overlay', async () => {
      const now = await session.grab(o.name);
      let differ = 0;
      for (let i = 0; i < now.pixels.length; i += 3) if (now.pixels[i] !== before.pixels[i]) differ++;
      return differ > (o.width * o.height) / 2 && now;
    }, { timeout: 20000 });
    // The virtual pointer moves in the output's own pixels; the area is as many of them.
    const [x, y, w, h] = [300, 240, 600, 420];
    await session.vnc.get(o.name).drag(x, y, x + w, y + h);
    // The page has taken the drag once the area's middle is no longer dimmed.
    const inner = [x + w / 4, y + h / 4, w / 2, h / 2];
    await waitFor('the selection on screen', async () =>
      !cropRgb(await session.grab(o.name), ...inner).equals(cropRgb(dimmed, ...inner)));
    await session.keyboard.press('Return');
    const image = await pngPixels(await session.clipboardPng());
    assert.deepEqual([image.width, image.height], [w, h]);
    assert.ok(image.pixels.equals(cropRgb(before, x, y, w, h)),
      'the clipboard holds the output\'s own pixels');
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
