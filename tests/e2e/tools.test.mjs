// SPDX-License-Identifier: MIT
// The overlay's shapes, fill and wheel width in the real program: drawn by WebKitGTK, read back
// from the clipboard.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { Session, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";

const require = createRequire(import.meta.url);
const { decodePng } = require("../pages/images.js");

// The pixel the overlay shows at (x, y), 8 bits a channel (ImageMagick would print 16).
async function shown(session, id, x, y) {
  const out = await session.run("import", ["-window", id, "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"]);
  return out
    .split("\n")[1]
    .match(/\((\d+),(\d+),(\d+)/)
    .slice(1, 4)
    .map(Number);
}

// The page takes keys and pointer events from queues of their own, so a key sent before a
// drag may come to it after the drag has begun. Each step waits until the screen shows it.
async function until(session, id, what, [x, y], test) {
  await waitFor(what, async () => test(await shown(session, id, x, y)), { timeout: 20000 });
}

test("a filled ellipse and a line made thicker by the wheel reach the clipboard as drawn", async () => {
  // Nothing on the root window: the screen is black, so 35 % of red reads plainly.
  const session = await new Session().start({ width: 1280, height: 720 });
  const glimra = new Glimra(session).start();
  const x = (...a) => session.run("xdotool", a);
  const panel = ([r, , b]) => b > 40 && b > r + 10; // the key help's blue-grey
  // Keys are taken in order: once the key help opens and closes again, the ones before it
  // have been handled.
  const keys = async (...list) => {
    await x("key", ...list, "question");
    await until(session, id, "the key help", [640, 360], panel);
    await x("key", "question");
    // Closed, the black screen shows again there: a pixel of the panel's text is not the panel's
    // colour either, and taking it for a closed panel let the drag overtake the key.
    await until(session, id, "the key help to close", [640, 360], (p) => p.every((v) => v === 0));
  };
  let id;
  try {
    id = await glimra.overlayId();
    await glimra.selectArea(id, [100, 100, 600, 400]);
    await until(session, id, "the toolbar under the selection", [300, 537], panel);
    await keys("e", "f");
    await glimra.drag(200, 200, 400, 300); // centre (300, 250), radii 100 and 50
    await until(session, id, "the ellipse", [300, 250], ([r]) => r > 60);
    await keys("l");
    await x("mousemove", "600", "420");
    for (let i = 0; i < 3; i++) await x("click", "4"); // medium 4 px, then 5, 6, 7
    await glimra.drag(150, 450, 550, 450);
    await until(session, id, "the line", [350, 450], ([r]) => r > 200);
    await glimra.pressToHide("Return", id);
    await waitFor("the image on the clipboard", async () =>
      (await session.run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { allowFail: true })).includes(
        "image/png",
      ),
    );
    const png = decodePng(
      await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { encoding: "buffer" }),
    );
    const at = (sx, sy) => png.at(sx - 100, sy - 100).slice(0, 3);
    const near = (got, want) => want.every((v, i) => Math.abs(got[i] - v) <= 3);
    assert.ok(near(at(300, 250), [84, 24, 24]), `inside the ellipse, 35 % red: ${at(300, 250)}`);
    assert.ok(near(at(400, 250), [239, 68, 68]) && near(at(300, 200), [239, 68, 68]), "its outline at full strength");
    assert.deepEqual(at(206, 206), [0, 0, 0], "the box corner outside the ellipse stays clear");
    let width = 0;
    for (let sy = 440; sy <= 460; sy++) width += at(350, sy)[0] / 239;
    assert.ok(Math.abs(width - 7) < 0.6, `the line is 7 px wide: ${width.toFixed(2)}`);
    assert.equal(glimra.stderr, "");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
