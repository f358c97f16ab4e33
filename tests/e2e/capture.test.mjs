// SPDX-License-Identifier: MIT
// The real program under Xvfb: the hotkey freezes the monitor under the pointer and the
// overlay shows over exactly that monitor once its page has drawn the frozen image.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, binary, waitFor } from "./lib/session.mjs";
import { Glimra, grabKey } from "./lib/glimra.mjs";
import { showPattern, differingPixels } from "./lib/pattern.mjs";

test("Print with the pointer on the right monitor places and shows the overlay there", async () => {
  const session = await new Session().start({
    monitors: [
      [1280, 1440, 0, 0],
      [1280, 1440, 1280, 0],
    ],
  });
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    assert.equal(await glimra.visible(id), false, "hidden at start");
    await session.run("xdotool", ["mousemove", "1900", "700"]);
    await glimra.captureWith("Print", id);
    const g = await glimra.geometry(id);
    assert.deepEqual([g.x, g.y, g.width, g.height], [1280, 0, 1280, 1440]);
    assert.ok(await glimra.overrideRedirect(id), "no window manager places it");

    // Escape closes it; the left monitor then gets the next capture.
    await glimra.pressToHide("Escape", id);
    await session.run("xdotool", ["mousemove", "100", "100"]);
    await glimra.captureWith("alt+shift+a", id);
    const left = await glimra.geometry(id);
    assert.deepEqual([left.x, left.y, left.width, left.height], [0, 0, 1280, 1440]);
    assert.equal(glimra.stderr, "");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

test("with Print taken by another program, one line on stderr and Alt+Shift+A still works", async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  const holder = session.spawn(grabKey, ["Print"], { stdio: ["ignore", "pipe", "inherit"] });
  holder.stdout.setEncoding("utf8");
  await new Promise((resolve) => holder.stdout.once("data", resolve)); // "grabbed"
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    await glimra.captureWith("alt+shift+a", id);
    const lines = glimra.stderr.split("\n").filter(Boolean);
    assert.equal(lines.length, 1, glimra.stderr);
    assert.match(lines[0], /^could not register PrtScn: .+/);
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

test("a second start makes the running copy capture and exits 0", async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    const second = session.spawn(binary, []);
    const code = await new Promise((resolve) => second.once("exit", resolve));
    assert.equal(code, 0);
    await waitFor("the overlay to show", () => glimra.visible(id));
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

test("the first capture ever leaves the key hint's flag in the state folder, start-up alone does not", async () => {
  const session = await new Session().start({ width: 1280, height: 720 });
  const flag = join(session.env.XDG_STATE_HOME, "Glimra", "key-hint-shown");
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    assert.equal(existsSync(flag), false, "nothing written before a capture");
    await glimra.captureWith("Print", id);
    await waitFor("the flag file", () => existsSync(flag));
    assert.equal(glimra.stderr, "");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

// The start makes the overlay only once its tray icon is up: a capture asked for before then
// (a Print the moment the key is held, or --capture at a first start) still shows the frozen
// image of that moment, dimmed, and exactly once.
test("a capture right at start shows the dimmed frozen image of that moment", async () => {
  const W = 1600,
    H = 900;
  const pattern = (x, y) => [(x * 7 + y * 3) & 255, ((x * y) >> 4) & 255, (x ^ y) & 255];
  const dimmed = (c, tint) => Math.round(c * 0.52 + tint * 0.48);
  for (const how of ["Print", "--capture"]) {
    const session = await new Session().start({ width: W, height: H });
    const file = await showPattern(session, W, H);
    const glimra = new Glimra(session).start(how === "--capture" ? ["--capture"] : []);
    try {
      if (how === "Print") {
        await waitFor(
          "Glimra to hold Print",
          () =>
            session.run(grabKey, ["--held", "Print"]).then(
              () => true,
              () => false,
            ),
          { timeout: 20000 },
        );
        await session.run("xdotool", ["key", "Print"]);
      }
      const id = await waitFor(
        `the overlay to show (${how})`,
        async () => {
          const out = await session.run(
            "xdotool",
            ["search", "--onlyvisible", "--pid", String(glimra.child.pid), "--name", "^Glimra$"],
            { allowFail: true },
          );
          for (const w of out.trim().split("\n").filter(Boolean)) {
            const g = await glimra.geometry(w).catch(() => null);
            if (g && g.viewable && g.width === W && g.height === H) return w;
          }
          return undefined;
        },
        { timeout: 30000 },
      );
      await waitFor("the overlay to have the focus", async () => (await glimra.focusWindow()) === id);
      for (const [x, y] of [
        [5, 7],
        [800, 450],
        [1590, 890],
      ]) {
        const txt = await session.run("import", ["-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"]);
        const got = txt
          .match(/\((\d+),(\d+),(\d+)/)
          .slice(1, 4)
          .map(Number);
        const want = pattern(x, y).map((c, i) => dimmed(c, [10, 14, 25][i]));
        got.forEach((c, i) =>
          assert.ok(
            Math.abs(c - want[i]) <= 3,
            `${how}: pixel ${x},${y} is ${got}, the dimmed frozen image has ${want}`,
          ),
        );
      }
      // The frozen image is the screen of that moment, to the pixel.
      const area = [120, 80, 300, 200];
      await glimra.drag(120, 80, 420, 280);
      await glimra.pressToHide("Return", id);
      const png = await waitFor("the image on the clipboard", async () => {
        const t = await session.run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { allowFail: true });
        return (
          t.includes("image/png") &&
          session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { encoding: "buffer" })
        );
      });
      const clip = join(session.dir, "clip.png");
      writeFileSync(clip, png);
      assert.equal(await differingPixels(session, clip, file, ...area), 0);
      assert.equal(await glimra.visible(id), false, "shown once: it stays hidden");
      assert.equal(glimra.stderr, "");
    } finally {
      await glimra.stop();
      await session.stop();
    }
  }
});
