// SPDX-License-Identifier: MIT
// The scrolling capture on a GTK 3 text view at the toolkit's defaults (animations, overlay
// scrollbars, a blinking caret): eight hundred numbered lines, each on a paragraph background of
// its own. Read back in a column right of the text, the result must show every line once, in
// order, each exactly one line high: what the view holds, independently of Glimra.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { Session, root } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { copiedResult, lineReader, previewId, scrollCapture } from "./lib/scroll.mjs";

const LINES = 800;
const CUBE = [0, 95, 135, 175, 215, 255];
// The line's colour as text_lines.py makes it, and back from a pixel (-1: none, or white).
const cubeIndex = (i) => i % 215;
const decode = ([r, g, b]) => {
  const [a, c, d] = [r, g, b].map((v) => CUBE.indexOf(v));
  const index = a < 0 || c < 0 || d < 0 ? -1 : 36 * a + 6 * c + d;
  return index === 215 ? -1 : index;
};

async function column(session, png, x, height) {
  const raw = await session.run("convert", [png, "-crop", `1x${height}+${x}+0`, "+repage", "-depth", "8", "rgb:-"], {
    encoding: "buffer",
  });
  return Array.from({ length: height }, (_, y) => [raw[3 * y], raw[3 * y + 1], raw[3 * y + 2]]);
}

test(
  "a GTK text view at its defaults: every line once, in order, one line high",
  {
    timeout: 120000,
  },
  async () => {
    const session = await new Session().start({ width: 1280, height: 1024 });
    const glimra = new Glimra(session).start();
    try {
      const overlay = await glimra.overlayId();
      const view = session.spawn(
        "/usr/bin/python3",
        [join(root, "tests/e2e/lib/text_lines.py"), String(LINES), "900", "700"],
        { stdio: ["ignore", "pipe", "inherit"] },
      );
      const [x, y, w, h] = (await lineReader(view).next(/^ready /)).split(" ").slice(1).map(Number);

      // Drawn loosely: 30 pixels of the window manager's frame and the desktop on the left, the
      // right and below; the capture keeps to the window.
      const lines = await scrollCapture(glimra, session, overlay, [x - 30, y + 4, x + w + 30, y + h + 30]);
      const clipped = lines.find((l) => l.startsWith("area clipped to the window: "));
      assert.ok(clipped, lines.join("\n"));
      const [cx, cy, rw, rh] = clipped
        .match(/x(\d+) y(\d+) (\d+)x(\d+)$/)
        .slice(1)
        .map(Number);
      assert.deepEqual([cx, cy, rw, rh], [x, y + 4, w, h - 4]);
      assert.equal(lines.at(-2), "page stopped moving: reached the bottom", lines.join("\n"));
      const [width, height] = lines
        .at(-1)
        .match(/^result (\d+)x(\d+)$/)
        .slice(1)
        .map(Number);
      assert.equal(width, rw);
      const png = await copiedResult(glimra, session, await previewId(session, width, height));
      const runs = [];
      for (const c of await column(session, png, width - 60, height)) {
        const v = decode(c);
        if (runs.length && runs.at(-1).v === v) runs.at(-1).n++;
        else runs.push({ v, n: 1 });
      }
      const coloured = runs.filter((r) => r.v >= 0);
      assert.equal(coloured.length, LINES, `${coloured.length} lines of ${LINES}`);
      coloured.forEach((r, i) => assert.equal(r.v, cubeIndex(i), `line ${i + 1} in its place`));
      const line = coloured[1].n;
      const wrong = coloured.slice(1, -1).filter((r) => r.n !== line);
      assert.deepEqual(wrong, [], `every line ${line} rows high`);
    } finally {
      await glimra.stop();
      await session.stop();
    }
  },
);
