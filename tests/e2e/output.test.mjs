// SPDX-License-Identifier: MIT
// A region capture from the hotkey to the clipboard or a file, as a user makes it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, waitFor } from "./lib/session.mjs";
import { Glimra, answerSaveDialog, notificationServer } from "./lib/glimra.mjs";
import { showPattern, differingPixels } from "./lib/pattern.mjs";

const W = 1600,
  H = 900;

async function withCapture(body) {
  const session = await new Session().start({ width: W, height: H });
  const pattern = await showPattern(session, W, H);
  const notifications = await notificationServer(session);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    await body({ session, glimra, id, pattern, notifications });
  } finally {
    await glimra.stop();
    await session.stop();
  }
}

const selectArea = (glimra, id, area) => glimra.selectArea(id, area);

async function imageSize(session, file) {
  return (await session.run("identify", ["-format", "%w %h", file])).trim();
}

test("Enter copies exactly the selected rectangle of the screen to the clipboard and says so", async () => {
  await withCapture(async ({ session, glimra, id, pattern, notifications }) => {
    const area = [301, 203, 417, 255];
    await selectArea(glimra, id, area);
    await glimra.pressToHide("Return", id);
    const targets = await waitFor("the image on the clipboard", async () => {
      const t = await session.run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { allowFail: true });
      return t.includes("image/png") && t;
    });
    assert.match(targets, /image\/bmp/);
    const png = await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], {
      encoding: "buffer",
    });
    const file = join(session.dir, "clip.png");
    writeFileSync(file, png);
    assert.equal(await imageSize(session, file), "417 255");
    assert.equal(await differingPixels(session, file, pattern, ...area), 0);

    // Each copy is told in a short-lived notification that replaces the one before.
    const [first] = await notifications(1);
    assert.equal(first.app, "Glimra");
    assert.equal(first.body, "Copied 417 x 255 to the clipboard");
    assert.equal(first.replaces, 0);
    assert.ok(first.timeout > 0 && first.timeout <= 5000, `expire timeout ${first.timeout}`);
    await selectArea(glimra, id, [40, 30, 20, 10]);
    await glimra.pressToHide("ctrl+c", id);
    const [, second] = await notifications(2);
    assert.equal(second.body, "Copied 20 x 10 to the clipboard");
    assert.equal(second.replaces, 1, "the server answered the first with id 1");
    assert.equal(glimra.stderr, "");
  });
});

// Ctrl+S on the overlay, then the dialog answered.
async function saveThroughDialog(session, glimra, id, path, { cancel = false } = {}) {
  await glimra.pressToHide("ctrl+s", id);
  await answerSaveDialog(session, path, { cancel });
}

test("Ctrl+S saves the selection where the user picks; Escape saves nothing; a file is replaced", async () => {
  await withCapture(async ({ session, glimra, id, pattern }) => {
    const folder = join(session.env.HOME, "Pictures", "Glimra");
    const target = join(session.dir, "picked.png");
    const area = [120, 77, 333, 191];
    await selectArea(glimra, id, area);
    await saveThroughDialog(session, glimra, id, target);
    await waitFor("the file", () => existsSync(target));
    assert.equal(await imageSize(session, target), "333 191");
    assert.equal(await differingPixels(session, target, pattern, ...area), 0);
    assert.ok(existsSync(folder), "the Glimra folder under Pictures is made for the dialog");

    // Cancelled, the overlay comes back as it was, with the keyboard: Escape closes it.
    await selectArea(glimra, id, [500, 400, 50, 60]);
    await saveThroughDialog(session, glimra, id, "", { cancel: true });
    await waitFor("the overlay to come back", () => glimra.visible(id));
    await glimra.pressToHide("Escape", id);
    assert.deepEqual(readdirSync(folder), []);

    const before = readFileSync(target);
    const other = [700, 300, 64, 48];
    await selectArea(glimra, id, other);
    await saveThroughDialog(session, glimra, id, target);
    await waitFor("the replaced file", () => !readFileSync(target).equals(before));
    assert.equal(await imageSize(session, target), "64 48");
    assert.equal(await differingPixels(session, target, pattern, ...other), 0);
  });
});

// The screen above the toast's band as PNG; the overlay covers it all.
async function screenAboveToast(session, file) {
  await session.run("import", ["-window", "root", "-crop", `${W}x${H - 100}+0+0`, "+repage", file]);
  return file;
}

// Differing pixels of two PNGs; `fuzz` (a percentage) lets each channel be off by that much.
async function differing(session, a, b, fuzz = 0) {
  const { execFile } = await import("node:child_process");
  return new Promise((resolve) => {
    execFile(
      "compare",
      ["-metric", "AE", "-fuzz", `${fuzz}%`, a, b, "null:"],
      { env: session.env },
      (_err, _out, stderr) => resolve(Number(String(stderr).trim().split(" ")[0])),
    );
  });
}

async function crop(session, file, [x, y, w, h]) {
  const out = `${file}.${x}-${y}.png`;
  await session.run("convert", [file, "-crop", `${w}x${h}+${x}+${y}`, "+repage", out]);
  return out;
}

// The overlay once painted: WebKitGTK under Xvfb draws a frame slowly, over the window's plain
// background, so a shot counts when it is not one colour and the next one agrees with it.
// `unlike`: a shot that must have changed since (the page has taken what was sent).
async function paintedScreen(session, file, unlike = null) {
  const again = `${file}.again.png`;
  await waitFor(
    "the overlay painted",
    async () => {
      await screenAboveToast(session, file);
      const colours = Number(await session.run("identify", ["-format", "%k", file]));
      return (
        colours > 1 &&
        (await differing(session, file, await screenAboveToast(session, again))) === 0 &&
        (!unlike || (await differing(session, file, unlike)) > 0)
      );
    },
    { timeout: 30000 },
  );
  return file;
}

test("a cancelled or failed save brings the overlay back exactly as it was", async () => {
  await withCapture(async ({ session, glimra, id }) => {
    const x = (...a) => session.run("xdotool", a);
    const shot = (name, unlike) => paintedScreen(session, join(session.dir, `${name}.png`), unlike);
    const area = [200, 150, 500, 300];
    // The first capture shows the key hint for a few seconds: that one is closed first.
    await glimra.captureWith("Print", id);
    await glimra.pressToHide("Escape", id);
    await selectArea(glimra, id, area);
    const selected = await shot("selected");
    // A thick box, then the arrow tool: the selection, the annotation and the tool all show.
    await x("key", "r", "3");
    await glimra.drag(260, 210, 420, 330);
    const drawn = await shot("drawn", selected);
    await x("key", "a");
    const before = await shot("before", drawn);
    const cameBack = async (what) => {
      await waitFor("the overlay to come back", () => glimra.visible(id));
      const after = join(session.dir, "after.png");
      let diff = -1;
      // The area with its annotation to the pixel. The bars' translucent backgrounds blur what
      // lies under them over the region WebKit repaints, and a window shown again repaints
      // whole, so around them a channel may be off by a little; a lost selection or another
      // tool is off by far more. Shown again, the page may take a frame to paint.
      await waitFor(`the overlay as it was (${what})`, async () => {
        await screenAboveToast(session, after);
        diff =
          (await differing(session, await crop(session, before, area), await crop(session, after, area))) +
          (await differing(session, before, after, 20));
        return diff === 0;
      }).catch((e) => {
        throw new Error(`${e.message}: ${diff} pixels differ`);
      });
    };

    await saveThroughDialog(session, glimra, id, "", { cancel: true });
    await cameBack("cancelled");
    // Nothing can be written in /proc, not even by root: the save fails after the dialog.
    await saveThroughDialog(session, glimra, id, "/proc/glimra-e2e.png");
    await cameBack("failed");
    await glimra.pressToHide("Escape", id);
  });
});
