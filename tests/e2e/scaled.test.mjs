// SPDX-License-Identifier: MIT
// At 150 % (Xft.dpi 144) the page works in CSS pixels of 1.5 screen pixels each: a drag still
// starts at the pixel under the pointer and ends where it lets go, to the pixel.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session } from "./lib/session.mjs";
import { Glimra, notificationServer } from "./lib/glimra.mjs";
import { showPattern, differingPixels } from "./lib/pattern.mjs";

const W = 1800,
  H = 1125; // 1200 x 750 CSS pixels

test("at 150 % a drag selects from the pixel under the pointer to the one it ends on", async () => {
  const session = await new Session().start({ width: W, height: H });
  const pattern = await showPattern(session, W, H);
  const resources = join(session.dir, "resources");
  writeFileSync(resources, "Xft.dpi: 144\n");
  await session.run("xrdb", ["-merge", resources]);
  const notifications = await notificationServer(session);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    // Pointer positions whose CSS pixel is a fraction (400 is 266.67, 1501 is 1000.67) lose
    // it in the engine; the last column and row take themselves in.
    const drags = [
      { from: [600, 400], to: [1501, 1003], area: [600, 400, 901, 603] },
      { from: [301, 601], to: [1000, 1100], area: [301, 601, 699, 499] },
      { from: [0, 0], to: [W - 1, H - 1], area: [0, 0, W, H] },
    ];
    for (const [i, { from, to, area }] of drags.entries()) {
      await session.run("xdotool", ["mousemove", String(from[0] + 40), String(from[1] + 40)]);
      await glimra.captureWith("Print", id);
      await glimra.drag(...from, ...to);
      await glimra.pressToHide("Return", id);
      const [{ body }] = (await notifications(i + 1)).slice(i); // the copy is on the clipboard
      const file = join(session.dir, `copy-${i}.png`);
      writeFileSync(
        file,
        await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { encoding: "buffer" }),
      );
      assert.equal(body, `Copied ${area[2]} x ${area[3]} to the clipboard`);
      const size = (await session.run("identify", ["-format", "%w %h", file])).trim();
      assert.equal(size, `${area[2]} ${area[3]}`, `drag ${from} -> ${to}`);
      assert.equal(await differingPixels(session, file, pattern, ...area), 0, `drag ${from} -> ${to}`);
    }
    assert.equal(glimra.stderr, "");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
