// SPDX-License-Identifier: MIT
// An output at scale 1.5 on sway: GTK 3 draws the overlay at 2 and the compositor scales it
// down, yet a copied area holds the output's own pixels, one for one.
import { test } from "node:test";
import assert from "node:assert/strict";
import { binary, waitFor } from "./lib/session.mjs";
import { WaylandGlimra, WaylandSession, cropRgb, pngPixels } from "./lib/wayland_session.mjs";

test("at scale 1.5 a drag and Enter copy the output's own pixels", async () => {
  const session = await new WaylandSession().start({
    outputs: [[1920, 1080, 0, 0]],
    config: [`bindsym Print exec ${binary} --capture`],
  });
  const o = session.output("HEADLESS-1");
  const glimra = new WaylandGlimra(session).start();
  try {
    await session.swaymsg("output HEADLESS-1 scale 1.5");
    await waitFor("the output laid out at 1.5", async () => {
      const [got] = JSON.parse(await session.run("swaymsg", ["-t", "get_outputs", "-r"]));
      return got.scale === 1.5 && got.rect.width === 1280;
    });
    await glimra.listening();
    // The pointer is parked outside the area; what grim copies is the truth, once the
    // background's own client has drawn it again at 1.5 (it does so in its own time, and a
    // frame taken before that made the overlay's wait below pass on the redraw). Drawn again,
    // the corner shows the background colour around the centred picture, not its black pixel.
    await session.pointAt(1800, 1000);
    let last = null;
    const before = await waitFor("the background drawn again at 1.5", async () => {
      const now = await session.grab(o.name);
      const redrawn = !now.pixels.subarray(0, 3).equals(o.pixels.subarray(0, 3));
      const settled = last !== null && now.pixels.equals(last.pixels);
      last = now;
      return redrawn && settled && now;
    });
    await session.keyboard.press("Print");
    // The overlay dims what the screen showed.
    const dimmed = await waitFor(
      "the overlay",
      async () => {
        const now = await session.grab(o.name);
        let differ = 0;
        for (let i = 0; i < now.pixels.length; i += 3) if (now.pixels[i] !== before.pixels[i]) differ++;
        return differ > (o.width * o.height) / 2 && now;
      },
      { timeout: 20000 },
    );
    // The virtual pointer moves in the output's own pixels; the area is as many of them.
    const [x, y, w, h] = [300, 240, 600, 420];
    await session.vnc.get(o.name).drag(x, y, x + w, y + h);
    // The page has taken the drag once the area's middle is no longer dimmed.
    const inner = [x + w / 4, y + h / 4, w / 2, h / 2];
    await waitFor(
      "the selection on screen",
      async () => !cropRgb(await session.grab(o.name), ...inner).equals(cropRgb(dimmed, ...inner)),
    );
    await session.keyboard.press("Return");
    const image = await pngPixels(await session.clipboardPng());
    assert.deepEqual([image.width, image.height], [w, h]);
    assert.ok(image.pixels.equals(cropRgb(before, x, y, w, h)), "the clipboard holds the output's own pixels");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

// After a copy on an output at scale 2, the overlay on an output at scale 1 shows that output's
// own frozen image, every pixel of it dimmed, and nothing of the other output's picture or
// selection. The key hint pill and the magnifier by the pointer are the page's own.
// Not so yet: GTK maps the layer surface at the old scale and learns the new one about 35 ms
// later; the output then shows the first capture's page (its selection and toolbars) in the
// top-left 1280 x 720 and, elsewhere, its own pixels undimmed under the new hint and magnifier.
test(
  "after a copy at scale 2 the overlay at scale 1 shows its own frozen image",
  {
    todo: "the overlay keeps the scaled output's picture after a move to an output at scale 1",
  },
  async () => {
    const session = await new WaylandSession().start({
      outputs: [
        [2560, 1440, 0, 0],
        [1920, 1080, 2560, 0],
      ],
      config: [`bindsym Print exec ${binary} --capture`],
    });
    const [scaled, plain] = session.outputs;
    const glimra = new WaylandGlimra(session).start();
    try {
      await session.swaymsg(`output ${scaled.name} scale 2`);
      await waitFor("the output laid out at 2", async () => {
        const got = JSON.parse(await session.run("swaymsg", ["-t", "get_outputs", "-r"]));
        return got.some((o) => o.name === scaled.name && o.scale === 2 && o.rect.width === 1280);
      });
      await glimra.listening();
      // Scaled, the output shows its background drawn again; the truth is what it shows, settled.
      await session.vnc.get(scaled.name).pointer(2500, 1400);
      let last = null;
      const before = await waitFor("the background drawn again at 2", async () => {
        const now = await session.grab(scaled.name);
        const settled = last !== null && now.pixels.equals(last.pixels);
        last = now;
        return settled && now;
      });
      await session.keyboard.press("Print");
      const dimmedNow = (a, b) => {
        let differ = 0;
        for (let i = 0; i < a.pixels.length; i += 3) if (a.pixels[i] !== b.pixels[i]) differ++;
        return differ;
      };
      const dimmed = await waitFor(
        "the overlay at scale 2",
        async () => {
          const now = await session.grab(scaled.name);
          return dimmedNow(now, before) > (scaled.width * scaled.height) / 2 && now;
        },
        { timeout: 20000 },
      );
      const [x, y, w, h] = [200, 160, 1200, 700];
      await session.vnc.get(scaled.name).drag(x, y, x + w, y + h);
      const inner = [x + w / 4, y + h / 4, w / 2, h / 2];
      await waitFor(
        "the selection on screen",
        async () => !cropRgb(await session.grab(scaled.name), ...inner).equals(cropRgb(dimmed, ...inner)),
      );
      await session.keyboard.press("Return");
      await session.clipboardPng();
      await waitFor(
        "the overlay at scale 2 to go",
        async () => dimmedNow(await session.grab(scaled.name), before) < 64 * 64,
      );

      // Now on the output at scale 1, the pointer in its bottom-right corner.
      const [px, py] = [plain.width - 300, plain.height - 200];
      await session.pointAt(plain.x + px, plain.y + py);
      await session.keyboard.press("Print");
      // Up, it differs from the bare output in most pixels (a stale picture in part of them).
      await waitFor(
        `the overlay on ${plain.name}`,
        async () => (await session.differing(plain)) > (plain.width * plain.height) / 4,
        { timeout: 20000 },
      );
      // Once the page has drawn its magnifier by the pointer, every pixel away from it and from
      // the hint pill at the top is the output's own, dimmed.
      const tint = [10, 14, 25];
      const want = (i) => Math.round(plain.pixels[i] * 0.52 + tint[i % 3] * 0.48);
      const magnifier = [px - 260, py - 260, 520, 520];
      const pill = [plain.width / 2 - 400, 0, 800, 80];
      const within = (px0, py0, [rx, ry, rw, rh]) => px0 >= rx && px0 < rx + rw && py0 >= ry && py0 < ry + rh;
      await waitFor(
        "the page to draw its magnifier",
        async () => {
          const now = await session.grab(plain.name);
          const i = ((py - 40) * plain.width + px) * 3;
          return Math.abs(now.pixels[i] - want(i)) > 3 || Math.abs(now.pixels[i + 1] - want(i + 1)) > 3;
        },
        { timeout: 20000 },
      );
      const shown = await session.grab(plain.name);
      const wrong = [];
      for (let row = 0; row < plain.height; row++) {
        for (let col = 0; col < plain.width; col++) {
          if (within(col, row, magnifier) || within(col, row, pill)) continue;
          const i = (row * plain.width + col) * 3;
          if ([0, 1, 2].some((c) => Math.abs(shown.pixels[i + c] - want(i + c)) > 3)) {
            wrong.push([col, row]);
          }
        }
      }
      assert.equal(wrong.length, 0, `pixels not the dimmed frozen image, from ${wrong.slice(0, 3)}`);
    } finally {
      await glimra.stop();
      await session.stop();
    }
  },
);
