// SPDX-License-Identifier: MIT
// Pins and "Open with" with the real program: a selection kept on screen in windows of its
// own, and the image handed to the desktop's viewer (a stand-in of the test's own).
import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { startWatcher, trayItem } from "./lib/tray.mjs";
import { showPattern, differingPixels } from "./lib/pattern.mjs";

const W = 1600,
  H = 900;

async function withCapture(body, { before = async () => {} } = {}) {
  const session = await new Session().start({ width: W, height: H });
  const pattern = await showPattern(session, W, H);
  await before(session);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    await body({ session, glimra, id, pattern });
  } finally {
    await glimra.stop();
    await session.stop();
  }
}

const x = (session, ...args) => session.run("xdotool", args.map(String));

// The web processes among a process's children.
const webProcesses = (pid) =>
  readdirSync("/proc")
    .filter((d) => /^\d+$/.test(d))
    .filter((d) => {
      try {
        const stat = readFileSync(`/proc/${d}/stat`, "utf8");
        return (
          Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid &&
          readFileSync(`/proc/${d}/comm`, "utf8").trim() === "WebKitWebProces"
        );
      } catch {
        return false; // ended meanwhile
      }
    });

// The shown window of pin `n`. A search that meets a window vanishing under it (the
// overlay's going) ends with BadWindow: it is read again, as any window read is.
async function pinWindow(session, n) {
  return waitFor(`pin ${n} to show`, async () => {
    const out = await session.run("xdotool", ["search", "--onlyvisible", "--name", `^Glimra pin ${n}$`], {
      allowFail: true,
    });
    return out.trim().split("\n").filter(Boolean)[0];
  });
}

async function gone(session, windowId) {
  await waitFor(
    `window ${windowId} to go`,
    async () => (await session.run("xwininfo", ["-id", windowId], { allowFail: true })) === "",
  );
}

// Pixels of the screen in `rect` that differ from the pattern at `from` (0 = the same).
async function screenDiffers(session, pattern, [x0, y0, w, h], [fx, fy]) {
  const shot = join(session.dir, `screen-${x0}-${y0}.png`);
  await session.run("import", ["-window", "root", "-crop", `${w}x${h}+${x0}+${y0}`, "+repage", shot]);
  return differingPixels(session, shot, pattern, fx, fy, w, h);
}

async function clipboardPng(session, file) {
  await waitFor("an image on the clipboard", async () =>
    (await session.run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { allowFail: true })).includes(
      "image/png",
    ),
  );
  writeFileSync(
    file,
    await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { encoding: "buffer" }),
  );
  return file;
}

test("a pin shows the selection where it was, moves when dragged, zooms, copies and closes", async () => {
  await withCapture(async ({ session, glimra, id, pattern }) => {
    const area = [301, 203, 417, 255];
    await glimra.selectArea(id, area);
    await x(session, "key", "ctrl+p");
    const pin = await pinWindow(session, 1);
    await waitFor("the overlay to hide", async () => !(await glimra.visible(id)));
    const placed = await glimra.geometry(pin);
    assert.deepEqual([placed.x, placed.y, placed.width, placed.height], area);
    assert.ok(await glimra.overrideRedirect(pin), "no window manager places it");

    // Dragged by its image 200 px right and 150 px down.
    await x(session, "mousemove", 400, 300);
    await x(session, "mousedown", 1);
    for (const [dx, dy] of [
      [5, 5],
      [60, 40],
      [140, 100],
      [200, 150],
    ]) {
      await x(session, "mousemove", 400 + dx, 300 + dy);
    }
    await x(session, "mouseup", 1);
    const moved = [501, 353, 417, 255];
    await waitFor("the pin to move", async () => {
      const g = await glimra.geometry(pin);
      return g.x === moved[0] && g.y === moved[1];
    });
    // Its own pixels, now over other parts of the screen: the same as the frozen area.
    await waitFor("the pin to show the area", async () => (await screenDiffers(session, pattern, moved, area)) === 0);
    assert.ok((await screenDiffers(session, pattern, moved, moved)) > 1000, "it covers the screen");

    // The wheel zooms by one step a notch about the pointer, and back.
    await x(session, "mousemove", 501 + 100, 353 + 50);
    await x(session, "click", 4);
    await waitFor("the pin to grow", async () => (await glimra.geometry(pin)).width === 459);
    const grown = await glimra.geometry(pin);
    assert.equal(grown.height, 281);
    assert.ok(
      Math.abs(grown.x - (601 - 100 * 1.1)) <= 1 && Math.abs(grown.y - (403 - 50 * 1.1)) <= 1,
      `zoomed about the pointer: ${JSON.stringify(grown)}`,
    );
    await x(session, "click", 5);
    await waitFor("the pin to shrink back", async () => (await glimra.geometry(pin)).width === 417);

    // Ctrl+C copies its image, pixel for pixel.
    await x(session, "key", "ctrl+c");
    const copied = await clipboardPng(session, join(session.dir, "pin-clip.png"));
    assert.equal(await differingPixels(session, copied, pattern, ...area), 0);

    // A second pin, from a capture beside the first; Escape closes it and a double click
    // closes the first.
    const second = [40, 30, 120, 80];
    await glimra.selectArea(id, second);
    await x(session, "key", "ctrl+p");
    const pin2 = await pinWindow(session, 2);
    const g2 = await glimra.geometry(pin2);
    assert.deepEqual([g2.x, g2.y, g2.width, g2.height], second);
    assert.ok(await glimra.visible(pin), "the first pin stays");
    // The pins' pages run in one web process, beside the overlay's own.
    assert.equal(webProcesses(glimra.child.pid).length, 2);
    await waitFor("the second pin to have the focus", async () => (await glimra.focusWindow()) === pin2);
    await x(session, "key", "Escape");
    await gone(session, pin2);
    assert.ok(await glimra.visible(pin));

    await x(session, "mousemove", 700, 450);
    await x(session, "click", "--repeat", 2, "--delay", 80, 1);
    await gone(session, pin);
    assert.equal(glimra.stderr, "");
  });
});

// An xdg-open of the test's own, first on the PATH: it records its arguments, its environment,
// the mode of the file it was given and a copy of it.
function standInOpener(session) {
  const bin = join(session.dir, "bin");
  mkdirSync(bin);
  const log = join(session.dir, "opened");
  writeFileSync(
    join(bin, "xdg-open"),
    `#!/bin/sh
env > "${log}.env"
stat -c %a "$1" > "${log}.mode"
cp "$1" "${log}.png"
printf '%s\\n' "$#" "$@" > "${log}.new" && mv "${log}.new" "${log}"
`,
  );
  chmodSync(join(bin, "xdg-open"), 0o755);
  session.env.PATH = `${bin}:${session.env.PATH}`;
  return log;
}

test('"Open with" hands a private PNG to the desktop\'s viewer and removes it when Glimra quits', async () => {
  let log;
  await withCapture(
    async ({ session, glimra, id, pattern }) => {
      const { click } = await trayItem(session);
      const area = [222, 111, 301, 187];
      await glimra.selectArea(id, area);
      await x(session, "key", "ctrl+o");
      await waitFor("the viewer to be started", () => existsSync(log));
      const [count, file] = readFileSync(log, "utf8").split("\n");
      assert.equal(count, "1", "one argument");
      assert.equal(join(file, ".."), join(session.env.XDG_RUNTIME_DIR, "Glimra"));
      assert.match(file, /\/Glimra \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png$/);
      assert.equal(readFileSync(`${log}.mode`, "utf8").trim(), "600");
      assert.equal(statSync(join(file, "..")).mode & 0o777, 0o700);
      assert.equal(await differingPixels(session, `${log}.png`, pattern, ...area), 0);
      // What the program set for GTK and its web engine stays with them, not the user's viewer.
      const env = readFileSync(`${log}.env`, "utf8").split("\n");
      assert.deepEqual(
        env.filter((l) => /^(GDK_GL|WEBKIT_[A-Z_]+)=/.test(l)),
        [],
      );
      assert.ok(env.includes(`XDG_RUNTIME_DIR=${session.env.XDG_RUNTIME_DIR}`));
      await waitFor("the overlay to hide", async () => !(await glimra.visible(id)));
      assert.ok(existsSync(file), "kept while Glimra runs, for the viewer to read");

      await click("Quit Glimra");
      assert.equal(await glimra.exited, 0);
      assert.equal(existsSync(file), false, "gone after quit");
      assert.equal(glimra.stderr, "");
    },
    {
      before: async (session) => {
        await startWatcher(session);
        log = standInOpener(session);
      },
    },
  );
});

for (const signal of ["SIGTERM", "SIGINT"]) {
  test(`${signal} ends Glimra as Quit does: the handed-off PNG and the socket go`, async () => {
    let log;
    await withCapture(
      async ({ session, glimra, id }) => {
        await glimra.selectArea(id, [222, 111, 301, 187]);
        await x(session, "key", "ctrl+o");
        await waitFor("the viewer to be started", () => existsSync(log));
        const file = readFileSync(log, "utf8").split("\n")[1];
        const socket = join(session.env.XDG_RUNTIME_DIR, "glimra", "instance.sock");
        assert.ok(existsSync(file) && existsSync(socket));
        glimra.child.kill(signal);
        assert.equal(await glimra.exited, 0);
        assert.equal(existsSync(file), false, "the handed-off PNG outlived the program");
        assert.equal(existsSync(socket), false, "the socket outlived the program");
        assert.equal(glimra.stderr, "");
      },
      {
        before: async (session) => {
          log = standInOpener(session);
        },
      },
    );
  });
}
