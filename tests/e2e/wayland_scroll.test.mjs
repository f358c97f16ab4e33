// SPDX-License-Identifier: MIT
// The scrolling capture on sway: a real GTK 3 scrolled window on GDK's Wayland backend,
// scrolled by the program through sway's IPC after the bound key, a drag and W; the stitched
// PNG, copied from the preview, must hold the content's true pixels down to its bottom.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { binary, root, waitFor } from "./lib/session.mjs";
import {
  WaylandGlimra,
  WaylandSession,
  cropRgb,
  findContent,
  parsePpm,
  pngPixels,
  varied,
} from "./lib/wayland_session.mjs";
import { writePattern } from "./lib/pattern.mjs";
import { assertScrolledToBottom, finishedLog, lineReader } from "./lib/scroll.mjs";

test("a GTK scrolled window on sway is scrolled to its bottom and stitched pixel for pixel", async () => {
  const session = await new WaylandSession().start({
    outputs: [[1280, 720, 0, 0]],
    config: [`bindsym Print exec ${binary} --capture`],
  });
  const o = session.output("HEADLESS-1");
  const glimra = new WaylandGlimra(session).start();
  try {
    const contentFile = join(session.dir, "content.ppm");
    writePattern(contentFile, 600, 2400);
    session.own(contentFile);
    const content = parsePpm(readFileSync(contentFile));
    const scroller = session.spawn(
      "/usr/bin/python3",
      [join(root, "tests/e2e/lib/scroll_window.py"), contentFile, "640", "520"],
      {
        stdio: ["ignore", "pipe", "inherit"],
        env: { ...session.env, GDK_BACKEND: "wayland", GTK_OVERLAY_SCROLLING: "0" },
      },
    );
    const out = lineReader(scroller);
    await out.next(/^ready /);
    await glimra.listening();
    // A Wayland client does not know where it is: the content is found on the screen.
    const [vx, vy] = await waitFor("the content on the screen", async () =>
      findContent(await session.grab(o.name), content),
    );

    // The pointer is parked below the area, on the same window.
    await session.pointAt(vx + 200, vy + 450);
    const before = await session.grab(o.name);
    await session.keyboard.press("Print");
    // The overlay dims what the screen showed.
    await waitFor(
      "the overlay",
      async () => {
        const now = (await session.grab(o.name)).pixels;
        let differ = 0;
        for (let i = 0; i < now.length; i += 3) if (now[i] !== before.pixels[i]) differ++;
        return differ > (o.width * o.height) / 2;
      },
      { timeout: 20000 },
    );
    const [x0, y0, x1, y1] = [vx + 30, vy + 40, vx + 430, vy + 360];
    await session.vnc.get(o.name).drag(x0, y0, x1, y1);
    const inner = [x0 + 100, y0 + 80, 200, 160];
    await waitFor("the selection on screen", async () =>
      cropRgb(await session.grab(o.name), ...inner).equals(cropRgb(before, ...inner)),
    );
    await session.keyboard.press("w");
    const lines = await finishedLog(session);

    const { rx, ry, width, height } = assertScrolledToBottom(lines, out.lines);

    // The preview takes the keyboard; once it shows the image, Ctrl+C is its Copy.
    const title = `Scrolling capture (${width} x ${height})`;
    const preview = await waitFor(
      "the preview focused",
      async () => {
        const node = await session.focused();
        return node?.name === title && node;
      },
      { timeout: 20000 },
    );
    const x = preview.rect.x + preview.window_rect.x;
    const y = preview.rect.y + preview.window_rect.y;
    await waitFor(
      "the image in the preview",
      async () => varied(await session.grab(o.name), x + Math.floor(preview.window_rect.width / 2) - 8, y + 110),
      { timeout: 20000 },
    );
    await session.keyboard.press("c", ["Control_L"]);
    const image = await pngPixels(await session.clipboardPng());
    assert.deepEqual([image.width, image.height], [width, height]);
    assert.ok(
      image.pixels.equals(cropRgb(content, rx - vx, ry - vy, width, height)),
      "the result is the content's own pixels",
    );
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
