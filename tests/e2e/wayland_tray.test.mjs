// SPDX-License-Identifier: MIT
// The tray item on sway: swaybar hosts Glimra's StatusNotifierItem, and a click on it freezes
// the output, bar and all.
import { test } from "node:test";
import assert from "node:assert/strict";
import { waitFor } from "./lib/session.mjs";
import { WaylandGlimra, WaylandSession, cropRgb } from "./lib/wayland_session.mjs";

// The bounding box of the pixels that differ between two RGB images of one size.
function changed(a, b, width) {
  let [x0, y0, x1, y1] = [Infinity, Infinity, -1, -1];
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
    const x = (i / 3) % width;
    const y = Math.floor(i / 3 / width);
    [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
  }
  return x1 < 0 ? null : [x0, y0, x1 - x0 + 1, y1 - y0 + 1];
}

// sway with swaybar on one output and Glimra running; `body` gets them once Glimra's item
// shows in the bar, with the item's centre on the output.
async function withTrayItem(body) {
  const session = await new WaylandSession().start({ outputs: [[1280, 720, 0, 0]], bar: true });
  const o = session.output("HEADLESS-1");
  const bar = [o.width - 200, o.height - session.barHeight, 200, session.barHeight];
  const barNow = async () => cropRgb(await session.grab(o.name), ...bar);
  const empty = await barNow();
  const glimra = new WaylandGlimra(session).start();
  try {
    const icon = await waitFor("the item in the bar", async () => changed(empty, await barNow(), bar[2]), {
      timeout: 30000,
    });
    assert.ok(icon[2] <= session.barHeight && icon[3] <= session.barHeight, `one icon: ${icon}`);
    const centre = [bar[0] + icon[0] + Math.floor(icon[2] / 2), bar[1] + icon[1] + Math.floor(icon[3] / 2)];
    await body({ session, o, barNow, centre });
  } finally {
    await glimra.stop();
    await session.stop();
  }
}

test("a click on the tray item in swaybar captures the output under it", () =>
  withTrayItem(async ({ session, o, barNow, centre }) => {
    const shown = await barNow();
    await session.vnc.get(o.name).click(...centre);
    await waitFor("the overlay", () => session.overlayOn(o), { timeout: 20000 });
    // The overlay covers the bar too: it shows there dimmed.
    assert.ok(!(await barNow()).equals(shown));
  }));

test("a right click on the tray item in swaybar opens our menu at the pointer; its entries work", () =>
  withTrayItem(async ({ session, o, centre }) => {
    // The menu opens by the item, over the bar, in the output's corner.
    const corner = [o.width - 400, o.height - 300, 400, 300];
    const cornerNow = async () => cropRgb(await session.grab(o.name), ...corner);
    const before = await cornerNow();
    await session.vnc.get(o.name).click(...centre, 4);
    const menu = await waitFor(
      "the menu",
      async () => {
        const box = changed(before, await cornerNow(), corner[2]);
        return box && box[2] > 100 && box[3] > 80 && box;
      },
      { timeout: 20000 },
    );
    // Its first entry, "Capture area", freezes the output: the middle of the first of the
    // menu's nine rows (eight entries and a separator, which is the thinnest).
    await session.vnc
      .get(o.name)
      .click(corner[0] + menu[0] + Math.floor(menu[2] / 2), corner[1] + menu[1] + Math.round(menu[3] / 18));
    await waitFor("the overlay", () => session.overlayOn(o), { timeout: 20000 });
  }));
