// SPDX-License-Identifier: MIT
// The scrolling capture on KWin: a real GTK 3 scrolled window on GDK's Wayland backend,
// scrolled by the installed program through KWin's fake input after Print, a drag and W; the
// stitched PNG, copied from the preview, must hold the content's true pixels down to its
// bottom.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { root, waitFor } from "./lib/session.mjs";
import { WaylandGlimra, cropRgb, findContent, parsePpm, pngPixels, varied } from "./lib/wayland_session.mjs";
import { KWinSession, kwinMissing } from "./lib/kwin_session.mjs";
import { writePattern } from "./lib/pattern.mjs";
import { finishedLog, lineReader, region } from "./lib/scroll.mjs";

const missing = kwinMissing();

test(
  "a GTK scrolled window on KWin is scrolled to its bottom and stitched pixel for pixel",
  {
    skip: missing || false,
  },
  async () => {
    const session = await new KWinSession().start();
    const o = session.outputs[0];
    const glimra = new WaylandGlimra(session);
    try {
      glimra.child = session.spawn(session.glimra, [], { stdio: ["ignore", "ignore", "pipe"] });
      glimra.child.stderr.setEncoding("utf8");
      glimra.child.stderr.on("data", (d) => {
        glimra.stderr += d;
      });
      glimra.exited = new Promise((r) => glimra.child.once("exit", (code) => r(code)));
      const contentFile = join(session.dir, "content.ppm");
      writePattern(contentFile, 600, 2400);
      session.own(contentFile);
      const content = parsePpm(readFileSync(contentFile));
      const scroller = session.spawn(
        "/usr/bin/python3",
        [join(root, "tests/e2e/lib/scroll_window.py"), contentFile, "640", "520"],
        { stdio: ["ignore", "pipe", "inherit"], env: { ...session.env, GTK_OVERLAY_SCROLLING: "0" } },
      );
      const out = lineReader(scroller);
      await out.next(/^ready /);
      await glimra.listening();
      await waitFor("both keys bound", async () => (await session.boundShortcuts()).includes("'capture-print'"));
      const [vx, vy] = await waitFor("the content on the screen", async () =>
        findContent(await session.grab(o.name), content),
      );

      const before = await session.grab(o.name);
      await session.pointAt(vx + 200, vy + 450);
      await session.press("Print");
      await waitFor("the overlay", () => session.overlayOn(o), { timeout: 20000 });
      const [x0, y0, x1, y1] = [vx + 30, vy + 40, vx + 430, vy + 360];
      await session.drag(x0, y0, x1, y1);
      const inner = [x0 + 100, y0 + 80, 200, 160];
      await waitFor("the selection on screen", async () =>
        cropRgb(await session.grab(o.name), ...inner).equals(cropRgb(before, ...inner)),
      );
      const activatedBefore = session.activated.length;
      await session.press("w");
      const lines = await finishedLog(session);
      // The pill showed without taking the keyboard: only the scrolled window and then the
      // preview were activated while the capture ran.
      const preview = await session.activatedWindow(
        `Scrolling capture (${lines
          .at(-1)
          .match(/^result (\d+)x(\d+)$/)
          .slice(1)
          .join(" x ")})`,
      );
      const during = session.activated.slice(activatedBefore, -1).map((w) => w.caption);
      assert.ok(
        during.every((c) => c === "glimra-test-scroller"),
        `activated: ${during}`,
      );

      // Wheel steps until the page stopped, from the first frame down to the bottom.
      const [rx, ry, rw, rh] = region(lines);
      assert.match(lines[3], /^step 0: Wheel x2 -> Rows\(\d+\)$/);
      assert.equal(lines.at(-2), "page stopped moving: reached the bottom");
      const values = out.lines.filter((l) => l.startsWith("value "));
      const [value, max] = values.at(-1).split(" ").slice(1).map(Number);
      assert.equal(value, max);
      const [width, height] = lines
        .at(-1)
        .match(/^result (\d+)x(\d+)$/)
        .slice(1)
        .map(Number);
      assert.deepEqual([width, height], [rw, rh + max]);

      // The preview takes the keyboard; once it shows the image, Ctrl+C is its Copy.
      await waitFor(
        "the image in the preview",
        async () => varied(await session.grab(o.name), preview.x + Math.floor(preview.width / 2) - 8, preview.y + 110),
        { timeout: 20000 },
      );
      await session.press("Ctrl", "c");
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
  },
);
