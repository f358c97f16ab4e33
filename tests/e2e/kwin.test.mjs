// SPDX-License-Identifier: MIT
// The installed program on KDE Plasma's KWin (Wayland): the keys bound through the
// GlobalShortcuts portal, the screen copied through ScreenShot2, input from KWin's fake input,
// the clipboard read back with wl-paste and every pixel checked against a known pattern.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { once } from "node:events";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { binary, waitFor } from "./lib/session.mjs";
import { WaylandGlimra, cropRgb, pngPixels } from "./lib/wayland_session.mjs";
import { KWinSession, kwinMissing } from "./lib/kwin_session.mjs";
import { finishedLog, readLog } from "./lib/scroll.mjs";

const missing = kwinMissing();
let session;
let glimra;

before(async () => {
  if (missing) return;
  session = await new KWinSession().start({ outputs: 2 });
});

after(async () => {
  await glimra?.stop();
  await session?.stop();
});

const screen = () => session.outputs[0];
const overlayUp = () => session.overlayOn(screen());
const bare = () => session.bare(screen());

// The selected area shows undimmed once the page has taken the drag.
async function selected([x, y, w, h], o = screen()) {
  const inner = [x + w / 4, y + h / 4, w / 2, h / 2].map(Math.round);
  await waitFor("the selection on screen", async () =>
    cropRgb(await session.grab(o.name), ...inner).equals(cropRgb({ width: o.width, pixels: o.pixels }, ...inner)),
  );
}

test(
  "a binary that no desktop entry names is refused the screen, and says what to do",
  {
    skip: missing || false,
  },
  async () => {
    const bare = new WaylandGlimra(session);
    bare.child = session.spawn(binary, [], { stdio: ["ignore", "ignore", "pipe"] });
    let said = "";
    bare.child.stderr.on("data", (d) => {
      said += d;
    });
    const [code] = await once(bare.child, "exit");
    assert.equal(code, 1);
    assert.match(said, /KWin refuses Glimra its screenshots .*Install Glimra .*--x11/s);
  },
);

test(
  "the installed program says which ways it uses, and its keys bring up the overlay",
  {
    skip: missing || false,
  },
  async () => {
    glimra = new WaylandGlimra(session);
    glimra.child = session.spawn(session.glimra, [], { stdio: ["ignore", "ignore", "pipe"] });
    glimra.child.stderr.setEncoding("utf8");
    glimra.child.stderr.on("data", (d) => {
      glimra.stderr += d;
    });
    glimra.exited = new Promise((r) => glimra.child.once("exit", (code) => r(code)));
    await waitFor("the start line", () => glimra.stderr.includes("keys through"), { timeout: 30000 });
    assert.match(
      glimra.stderr,
      /^glimra: Wayland: screen copy through KWin's ScreenShot2; pointer and wheel through KWin's fake input; keys through the GlobalShortcuts portal$/m,
    );
    assert.doesNotMatch(glimra.stderr, /could not register/);
    await glimra.listening();
    await waitFor("both keys bound", async () => {
      const bound = await session.boundShortcuts();
      return bound.includes("'capture-print'") && bound.includes("'capture-alt-shift-a'");
    });
    // Alt+Shift+A, then Escape lets go.
    await session.pointAt(600, 400);
    await session.press("Alt", "Shift", "a");
    await waitFor("the overlay", overlayUp, { timeout: 20000 });
    await session.press("Escape");
    await waitFor("the overlay to go", bare);
  },
);

test("Print freezes the screen; a drag and Enter copy its exact pixels", { skip: missing || false }, async () => {
  // The pointer is parked away from the area, so nothing of it is in the frozen image.
  await session.pointAt(1100, 600);
  await session.press("Print");
  await waitFor("the overlay", overlayUp, { timeout: 20000 });
  const [x, y, w, h] = [100, 120, 300, 200];
  await session.drag(x, y, x + w, y + h);
  await selected([x, y, w, h]);
  // Nothing on the clipboard from before: the PNG read back is this copy's.
  await session.run("wl-copy", ["--clear"]);
  await session.press("Return");
  const image = await pngPixels(await session.clipboardPng());
  assert.deepEqual([image.width, image.height], [w, h]);
  assert.ok(
    image.pixels.equals(cropRgb({ width: screen().width, pixels: screen().pixels }, x, y, w, h)),
    "the clipboard holds the screen's own pixels",
  );
  await waitFor("the overlay to go", bare);
});

test(
  "on the second output the overlay covers that output alone, and copies its pixels",
  {
    skip: missing || false,
  },
  async () => {
    const [left, right] = session.outputs;
    await session.pointAt(right.x + 1100, right.y + 600);
    await session.press("Print");
    await waitFor(`the overlay on ${right.name}`, () => session.overlayOn(right), { timeout: 20000 });
    assert.ok(await session.bare(left), `${left.name} is left alone`);
    const [x, y, w, h] = [500, 300, 320, 180];
    await session.drag(right.x + x, right.y + y, right.x + x + w, right.y + y + h);
    await selected([x, y, w, h], right);
    // Nothing on the clipboard from before: the PNG read back is this copy's.
    await session.run("wl-copy", ["--clear"]);
    await session.press("Return");
    const image = await pngPixels(await session.clipboardPng());
    assert.deepEqual([image.width, image.height], [w, h]);
    assert.ok(
      image.pixels.equals(cropRgb({ width: right.width, pixels: right.pixels }, x, y, w, h)),
      "the clipboard holds the second output's own pixels",
    );
    await waitFor("the overlay to go", () => session.bare(right));
  },
);

test("Ctrl+S saves the area as a PNG file of the exact pixels", { skip: missing || false }, async () => {
  await session.pointAt(1200, 650);
  await session.press("Print");
  await waitFor("the overlay", overlayUp, { timeout: 20000 });
  const [x, y, w, h] = [40, 30, 256, 128];
  await session.drag(x, y, x + w, y + h);
  await selected([x, y, w, h]);
  await session.press("Ctrl", "s");
  // Enter takes the proposed name once KWin has given the dialog the keyboard.
  await session.activatedWindow("Save screenshot");
  await session.press("Return");
  const folder = join(session.home, "Pictures/Glimra");
  const file = await waitFor(
    "the saved file",
    () => {
      try {
        const names = readdirSync(folder).filter((n) => n.endsWith(".png"));
        return names.length === 1 && join(folder, names[0]);
      } catch {
        return false;
      }
    },
    { timeout: 20000 },
  );
  const image = await waitFor("the whole file", async () => {
    try {
      return await pngPixels(readFileSync(file));
    } catch {
      return false;
    }
  });
  assert.deepEqual([image.width, image.height], [w, h]);
  assert.ok(
    image.pixels.equals(cropRgb({ width: screen().width, pixels: screen().pixels }, x, y, w, h)),
    "the file holds the screen's own pixels",
  );
  await waitFor("the overlay to go", bare);
});

test(
  "Escape, bound through the portal while a scrolling capture runs, stops it; Print works after",
  {
    skip: missing || false,
  },
  async () => {
    // The full-screen pattern ignores the wheel: the capture waits for the user to scroll.
    await session.pointAt(900, 600);
    await session.press("Print");
    await waitFor("the overlay", overlayUp, { timeout: 20000 });
    await session.drag(200, 150, 600, 450);
    await selected([200, 150, 400, 300]);
    const before = readLog(session);
    await session.press("w");
    await waitFor("Escape bound", async () => (await session.boundShortcuts()).includes("'capture-escape'"), {
      timeout: 20000,
    });
    await session.press("Escape");
    const lines = await finishedLog(session, before);
    assert.ok(lines.includes("stopped with Esc"), lines.join("\n"));
    // The stop key is the capture's only: Print still brings up the overlay, and Escape reaches
    // the overlay again instead of the desktop's shortcuts.
    await waitFor("the preview", () => session.activated.at(-1)?.caption.startsWith("Scrolling capture"), {
      timeout: 20000,
    });
    await session.pointAt(1100, 600);
    await session.press("Print");
    await waitFor("the overlay", overlayUp, { timeout: 20000 });
    await session.press("Escape");
    // The preview stays on screen; the dimmed overlay goes.
    await waitFor("the overlay to go", async () => !(await overlayUp()));
  },
);
