// SPDX-License-Identifier: MIT
// What the user sees of a scrolling capture, end to end: the HUD pill where it is placed, out of
// the focus; then the preview with the stitched image, its Ctrl+C and Ctrl+S, and a second
// capture refreshing the same window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Session, root, waitFor } from "./lib/session.mjs";
import { Glimra, answerSaveDialog } from "./lib/glimra.mjs";
import { writePattern, differingPixels } from "./lib/pattern.mjs";
import { lineReader, startScrollCapture, finishedLog, region, copiedResult, previewId } from "./lib/scroll.mjs";

// The HUD: a window titled "Glimra" of the pill's size (the overlay is 800 x 600 or a monitor).
async function hudGeometry(glimra, session) {
  const ids = (await session.run("xdotool", ["search", "--onlyvisible", "--name", "^Glimra$"], { allowFail: true }))
    .trim()
    .split("\n")
    .filter(Boolean);
  for (const id of ids) {
    const g = await glimra.geometry(id).catch(() => null);
    if (g && g.viewable && g.width === 470 && g.height === 50) return { id, ...g };
  }
  return null;
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

test("the HUD sits clear of the area without the focus; the preview shows, copies, saves and refreshes", async () => {
  const session = await new Session().start({ width: 1280, height: 1024 });
  const content = join(session.dir, "content.ppm");
  // Tall enough that the capture, at thousands of rows a second, still runs while the pill
  // and the focus are looked at.
  writePattern(content, 600, 12000);
  const glimra = new Glimra(session).start();
  try {
    const overlay = await glimra.overlayId();
    const scroller = session.spawn(
      "/usr/bin/python3",
      [join(root, "tests/e2e/lib/scroll_window.py"), content, "640", "520"],
      { stdio: ["ignore", "pipe", "inherit"], env: { ...session.env, GTK_OVERLAY_SCROLLING: "0" } },
    );
    const out = lineReader(scroller);
    const [vx, vy] = (await out.next(/^ready /)).split(" ").slice(1).map(Number);
    const target = (await session.run("xdotool", ["search", "--name", "^glimra-test-scroller$"])).trim().split("\n")[0];

    await startScrollCapture(glimra, overlay, [vx + 30, vy + 40, vx + 430, vy + 360]);
    // While it scrolls: the pill at the top centre of the 1280 x 1024 monitor, 16 px down,
    // and the scrolled window keeps the focus.
    const hud = await waitFor("the HUD", () => hudGeometry(glimra, session), { timeout: 20000 });
    assert.deepEqual([hud.x, hud.y, hud.width, hud.height], [405, 16, 470, 50]);
    // The window under the area is brought to the front once the pill shows, and keeps it.
    await waitFor("the scrolled window to be active", async () => (await glimra.activeWindow()) === target);
    assert.ok(await glimra.visible(hud.id), "still scrolling");
    const lines = await finishedLog(session);
    const [rx, ry, rw, rh] = region(lines);
    assert.equal(overlaps(hud, { x: rx, y: ry, width: rw, height: rh }), false);
    await waitFor("the HUD to hide", async () => !(await glimra.visible(hud.id)));

    // The preview: titled with the size, focused, holding the stitched pixels.
    const [width, height] = lines
      .at(-1)
      .match(/^result (\d+)x(\d+)$/)
      .slice(1)
      .map(Number);
    const preview = await previewId(session, width, height);
    await waitFor("the preview to have the focus", async () => (await glimra.focusWindow()) === preview);
    const g = await glimra.geometry(preview);
    assert.ok(g.width <= 1280 && g.height <= 1024, `within the monitor: ${JSON.stringify(g)}`);
    const png = await copiedResult(glimra, session, preview);
    assert.equal(await differingPixels(session, png, content, rx - vx, ry - vy, width, height), 0);

    // Ctrl+S: the dialog, and the same PNG in the file.
    const saved = join(session.env.HOME, "Pictures", "scroll.png");
    await session.run("xdotool", ["key", "ctrl+s"]);
    await answerSaveDialog(session, saved);
    await waitFor("the saved file", () => {
      try {
        return readFileSync(saved).length > 0;
      } catch {
        return false;
      }
    });
    assert.deepEqual(readFileSync(saved), readFileSync(png));

    // A second capture, of another size, over the page now at its bottom: nothing moves, the
    // pill asks the user to scroll (its longer text reaches where the first one did not), Esc
    // ends it, and the same window is refreshed, its title following the new result.
    await session.run("xdotool", ["windowactivate", "--sync", target]);
    await startScrollCapture(glimra, overlay, [vx + 60, vy + 40, vx + 360, vy + 300]);
    const blankRight = async () =>
      Number(
        await session.run("convert", ["x:root[80x20+790+31]", "-format", "%[fx:standard_deviation]", "info:"], {
          allowFail: true,
        }),
      );
    await waitFor("the HUD", () => hudGeometry(glimra, session), { timeout: 20000 });
    await waitFor("the manual-scroll text on the pill", async () => (await blankRight()) > 0.02, {
      timeout: 30000,
      every: 100,
    });
    await waitFor("the scrolled window to be active", async () => (await glimra.activeWindow()) === target);
    await session.run("xdotool", ["key", "Escape"]);
    const second = await finishedLog(session, lines);
    assert.ok(second.includes("stopped with Esc"), second.join("\n"));
    const [w2, h2] = second
      .at(-1)
      .match(/^result (\d+)x(\d+)$/)
      .slice(1)
      .map(Number);
    assert.notEqual(`${w2}x${h2}`, `${width}x${height}`);
    await waitFor("the preview to have the focus", async () => (await glimra.focusWindow()) === preview);
    assert.equal(
      (await session.run("xdotool", ["getwindowname", preview])).trim(),
      `Scrolling capture (${w2} x ${h2})`,
    );
    const png2 = await copiedResult(glimra, session, preview, png);
    assert.equal((await session.run("identify", ["-format", "%wx%h", png2])).trim(), `${w2}x${h2}`);
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
