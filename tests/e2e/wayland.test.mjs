// SPDX-License-Identifier: MIT
// The real program on a wlroots compositor: sway headless with two outputs, the compositor's
// key binding starting `glimra --capture`, input from virtual devices, the clipboard read back
// with wl-paste and every pixel checked against the outputs' known patterns.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { binary, waitFor } from "./lib/session.mjs";
import { WaylandGlimra, WaylandSession, cropRgb, pngPixels } from "./lib/wayland_session.mjs";

let session;
let glimra;

before(async () => {
  session = await new WaylandSession().start({
    outputs: [
      [1280, 720, 0, 0],
      [1280, 720, 1280, 0],
    ],
    config: [`bindsym Print exec ${binary} --capture`],
  });
});

after(async () => {
  await glimra?.stop();
  await session?.stop();
});

const shows = (o) => session.overlayOn(o);
const leftAlone = (o) => session.bare(o);

// The selected area shows undimmed once the page has taken the drag; its middle is clear of
// the frame, the handles and the toolbars' shadows.
async function selected(o, [x, y, w, h]) {
  const inner = [x + w / 4, y + h / 4, w / 2, h / 2].map(Math.round);
  await waitFor("the selection on screen", async () =>
    cropRgb(await session.grab(o.name), ...inner).equals(cropRgb({ width: o.width, pixels: o.pixels }, ...inner)),
  );
}

// Print with the pointer parked at a point of `o`, then the overlay on `o` alone.
async function captureOn(o, [px, py]) {
  await session.pointAt(o.x + px, o.y + py);
  await session.keyboard.press("Print");
  await waitFor(`the overlay on ${o.name}`, () => shows(o), { timeout: 20000 });
  for (const other of session.outputs.filter((p) => p !== o)) {
    assert.ok(await leftAlone(other), `${other.name} is left alone`);
  }
}

test("with no copy running, --capture starts one that captures at once; Escape lets go", async () => {
  const left = session.output("HEADLESS-1");
  await session.pointAt(600, 400);
  glimra = new WaylandGlimra(session).start(["--capture"]);
  await waitFor("the overlay on HEADLESS-1", () => shows(left), { timeout: 30000 });
  assert.ok(await leftAlone(session.output("HEADLESS-2")));
  await glimra.listening();
  await session.keyboard.press("Escape");
  await waitFor("the overlay to go", () => leftAlone(left));
});

test("the bound key freezes the output under the pointer; a drag and Enter copy its exact pixels", async () => {
  const right = session.output("HEADLESS-2");
  // The pointer is parked away from the area, so the frozen image has it elsewhere.
  await captureOn(right, [1100, 600]);
  const [x, y, w, h] = [100, 120, 300, 200];
  const vnc = session.vnc.get(right.name);
  await vnc.drag(x, y, x + w, y + h);
  await selected(right, [x, y, w, h]);
  await session.keyboard.press("Return");
  const image = await pngPixels(await session.clipboardPng());
  assert.deepEqual([image.width, image.height], [w, h]);
  assert.ok(
    image.pixels.equals(cropRgb({ width: right.width, pixels: right.pixels }, x, y, w, h)),
    "the clipboard holds the output's own pixels",
  );
  await waitFor("the overlay to go", () => leftAlone(right));
});

test("back on the left output, Ctrl+S saves the area as a PNG file", async () => {
  const left = session.output("HEADLESS-1");
  await captureOn(left, [1200, 650]);
  const [x, y, w, h] = [40, 30, 256, 128];
  await session.vnc.get(left.name).drag(x, y, x + w, y + h);
  await selected(left, [x, y, w, h]);
  await session.keyboard.press("s", ["Control_L"]);
  // The save dialog takes the keyboard once sway has focused it; Enter takes the proposed name.
  await waitFor(
    "the save dialog to have the focus",
    async () => (await session.focused())?.name === "Save screenshot",
    { timeout: 20000 },
  );
  await session.keyboard.press("Return");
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
  assert.ok(image.pixels.equals(cropRgb({ width: left.width, pixels: left.pixels }, x, y, w, h)));
  assert.match(
    glimra.stderr,
    /^shortcuts: the compositor owns the keys; bind Print and Alt\+Shift\+A to 'glimra --capture'/m,
  );
  assert.match(
    glimra.stderr,
    /^glimra: Wayland: screen copy through wlr-screencopy \(grim\); pointer and wheel through sway's IPC; keys through the compositor's own bindings of 'glimra --capture'$/m,
  );
});

test("a Wayland start without a compositor says so and exits 1", async () => {
  const child = spawn(binary, ["--wayland"], {
    env: {
      PATH: process.env.PATH,
      HOME: session.home,
      XDG_RUNTIME_DIR: join(session.dir, "none"),
      WAYLAND_DISPLAY: "glimra-no-such-display",
    },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (d) => {
    stderr += d;
  });
  const code = await new Promise((r) => child.once("exit", r));
  assert.equal(code, 1);
  assert.match(stderr, /error while building Glimra: cannot connect to the Wayland compositor/);
});
