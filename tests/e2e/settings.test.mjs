// SPDX-License-Identifier: MIT
// The settings file with the real program: a shortcut changed while it runs and a capture with
// the new one, and saving without asking, twice onto the same name.
import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, waitFor } from "./lib/session.mjs";
import { Glimra, grabKey, notificationServer } from "./lib/glimra.mjs";
import { showPattern, differingPixels } from "./lib/pattern.mjs";

const W = 1280,
  H = 720;
// Quality 90 on the noise pattern, in levels of 255 per channel (measured: 6.2; on a smooth
// picture the unit test's 0.7).
const JPEG_PATTERN_TOLERANCE = 8;

// Written as an editor that saves safely does: a new file renamed over the old.
function writeSettings(session, text) {
  const folder = join(session.env.XDG_CONFIG_HOME, "glimra");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "settings.ini.new"), text);
  renameSync(join(folder, "settings.ini.new"), join(folder, "settings.ini"));
}

const holds = (session, key) =>
  session.run(grabKey, ["--held", key]).then(
    () => true,
    () => false,
  );

async function withGlimra(body, { settings, before } = {}) {
  const session = await new Session().start({ width: W, height: H });
  const pattern = await showPattern(session, W, H);
  const notifications = await notificationServer(session);
  if (settings) writeSettings(session, settings);
  if (before) await before(session);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    await body({ session, glimra, id, pattern, notifications });
  } finally {
    await glimra.stop();
    await session.stop();
  }
}

test("a shortcut changed in the settings file while Glimra runs captures, the old one is let go", async () => {
  await withGlimra(async ({ session, glimra, id }) => {
    await waitFor("Glimra to hold Print", () => holds(session, "Print"), { timeout: 20000 });
    writeSettings(session, "# mine\n[Shortcuts]\ncapture=Ctrl+Alt+P\nsecond-capture=\n");
    await waitFor("Glimra to hold Ctrl+Alt+P", () => holds(session, "p"));
    await waitFor("Print to be let go", async () => !(await holds(session, "Print")));
    assert.equal(await holds(session, "a"), false, "the second shortcut is off");
    glimra.shortcutsSeen = true;
    await glimra.captureWith("ctrl+alt+p", id);
    await glimra.pressToHide("Escape", id);
    assert.equal(glimra.stderr, "");
  });
});

test("a bad line is said once with its number and the rest applies", async () => {
  await withGlimra(
    async ({ session, glimra, notifications }) => {
      await waitFor("Glimra to hold F9", () => holds(session, "F9"), { timeout: 20000 });
      const [note] = await notifications(1);
      const path = join(session.env.XDG_CONFIG_HOME, "glimra/settings.ini");
      assert.match(note.body, new RegExp(`^A line of the settings was not used: ${path}:3: `));
      assert.equal(glimra.stderr.trim().split("\n").length, 1, glimra.stderr);
      assert.match(glimra.stderr, new RegExp(`^settings: ${path}:3: .*not a key`));
    },
    { settings: "[Shortcuts]\ncapture=F9\nnot a key\n" },
  );
});

// An xdg-open of the test's own, first on the PATH, that writes down what it was given.
function standInOpener(session) {
  const bin = join(session.dir, "bin");
  mkdirSync(bin);
  const log = join(session.dir, "opened");
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$@" > "${log}.new" && mv "${log}.new" "${log}"\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  session.env.PATH = `${bin}:${session.env.PATH}`;
  return log;
}

test("saving without asking twice onto one name writes two files, each named in its note", async () => {
  let opened;
  await withGlimra(
    async ({ session, glimra, id, pattern, notifications }) => {
      const folder = join(session.home, "Shots");
      const areas = [
        [101, 77, 230, 141],
        [400, 300, 123, 45],
      ];
      for (const [i, area] of areas.entries()) {
        await glimra.selectArea(id, area);
        await glimra.pressToHide("ctrl+s", id);
        // A capture is ignored while a save still works on the overlay's image: the next one
        // waits for the save's note.
        await notifications(i + 1);
      }
      const year = String(new Date().getFullYear());
      const names = [`Shot ${year}.png`, `Shot ${year} (2).png`];
      await waitFor("two files", () => existsSync(folder) && readdirSync(folder).length === 2);
      assert.deepEqual(readdirSync(folder).sort(), [...names].sort());
      for (const [i, name] of names.entries()) {
        assert.equal(await differingPixels(session, join(folder, name), pattern, ...areas[i]), 0, name);
      }
      const notes = await notifications(2);
      assert.deepEqual(
        notes.map((n) => n.body),
        names.map((n) => `Saved ${n}`),
      );
      assert.deepEqual(notes[1].actions, ["open-folder", "Open folder"]);
      assert.equal(notes[1].replaces, 1, "the second replaces the first");
      // The notification server says the action was taken; the folder opens.
      await session.run("gdbus", [
        "emit",
        "--session",
        "--object-path",
        "/org/freedesktop/Notifications",
        "--signal",
        "org.freedesktop.Notifications.ActionInvoked",
        "uint32 2",
        "open-folder",
      ]);
      await waitFor("the folder to be opened", () => existsSync(opened));
      assert.equal(readFileSync(opened, "utf8"), `${folder}\n`);
      assert.equal(glimra.stderr, "");
    },
    {
      settings: "[Saving]\nsave-without-asking=true\nfolder=~/Shots\nfile-name-pattern=Shot %Y\n",
      before: (session) => {
        opened = standInOpener(session);
      },
    },
  );
});

// Mean absolute difference per channel between an image and a rectangle of the pattern, in
// levels of 255 (ImageMagick's normalised MAE in parentheses).
async function meanError(session, file, pattern, [x, y, w, h]) {
  const crop = join(session.dir, `mae-${x}-${y}.png`);
  await session.run("convert", [pattern, "-crop", `${w}x${h}+${x}+${y}`, "+repage", crop]);
  const { execFile } = await import("node:child_process");
  return new Promise((resolve) => {
    execFile("compare", ["-metric", "MAE", file, crop, "null:"], { env: session.env }, (_e, _out, err) =>
      resolve(Number(/\(([\d.e+-]+)\)/.exec(String(err))[1]) * 255),
    );
  });
}

test("a .jpg pattern saves a JPEG close to the screen, a .webp one a WebP equal to it", async () => {
  await withGlimra(
    async ({ session, glimra, id, pattern }) => {
      const folder = join(session.home, "Pictures", "Glimra");
      const area = [333, 222, 200, 100];
      await glimra.selectArea(id, area);
      await glimra.pressToHide("ctrl+s", id);
      const jpg = join(folder, "shot.jpg");
      await waitFor("the JPEG", () => existsSync(jpg));
      assert.equal((await session.run("identify", ["-format", "%m %w %h %A", jpg])).trim(), "JPEG 200 100 False");
      // The pattern is the worst case for JPEG: a new colour every pixel, no smooth area.
      const error = await meanError(session, jpg, pattern, area);
      assert.ok(error < JPEG_PATTERN_TOLERANCE, `JPEG mean error ${error} levels`);

      // The reload is seen by the new shortcut's grab; the pattern came in the same file.
      writeSettings(
        session,
        "[Shortcuts]\ncapture=F8\n[Saving]\nsave-without-asking=true\n" + "file-name-pattern=shot.webp\n",
      );
      await waitFor("Glimra to hold F8", () => holds(session, "F8"));
      await session.run("xdotool", ["mousemove", String(area[0] + 40), String(area[1] + 40)]);
      await glimra.captureWith("F8", id);
      await glimra.drag(area[0], area[1], area[0] + area[2], area[1] + area[3]);
      await glimra.pressToHide("ctrl+s", id);
      const webp = join(folder, "shot.webp");
      await waitFor("the WebP", () => existsSync(webp));
      assert.equal((await session.run("identify", ["-format", "%m", webp])).trim(), "WEBP");
      assert.equal(await differingPixels(session, webp, pattern, ...area), 0);
      assert.equal(glimra.stderr, "");
    },
    { settings: "[Saving]\nsave-without-asking=true\nfile-name-pattern=shot.jpg\n" },
  );
});

// The settings window of the running program, found by its title.
async function settingsWindow(session) {
  return waitFor(
    "the settings window",
    async () =>
      (await session.run("xdotool", ["search", "--onlyvisible", "--name", "^Glimra settings$"], { allowFail: true }))
        .trim()
        .split("\n")
        .filter(Boolean)[0],
    { timeout: 30000 },
  );
}

test("glimra --settings opens the page; a shortcut recorded there by pressing it captures", async () => {
  await withGlimra(async ({ session, glimra, id }) => {
    await waitFor("Glimra to hold Print", () => holds(session, "Print"), { timeout: 20000 });
    const { spawn } = await import("node:child_process");
    const second = spawn(glimra.binary, ["--settings"], { env: session.env, stdio: "ignore" });
    assert.equal(await new Promise((r) => second.once("exit", r)), 0);
    const win = await settingsWindow(session);
    await session.run("xdotool", ["windowactivate", "--sync", win]);
    await waitFor("the settings window to have the focus", async () => (await glimra.focusWindow()) === win);
    // The window shows once its page has the settings. "Capture" comes first: its recorder is
    // the first control, where Tab goes.
    const file = join(session.env.XDG_CONFIG_HOME, "glimra/settings.ini");
    await session.run("xdotool", ["key", "Tab"]);
    await session.run("xdotool", ["key", "Return"]);
    await session.run("xdotool", ["key", "ctrl+alt+k"]);
    await waitFor(
      "the settings file to name the new shortcut",
      () => existsSync(file) && /capture=Ctrl\+Alt\+K/.test(readFileSync(file, "utf8")),
    );
    await waitFor("Glimra to hold Ctrl+Alt+K", () => holds(session, "k"));
    await waitFor("Print to be let go", async () => !(await holds(session, "Print")));
    if (process.env.GLIMRA_SETTINGS_PICTURE) {
      await session.run("import", ["-window", win, process.env.GLIMRA_SETTINGS_PICTURE]);
    }
    glimra.shortcutsSeen = true;
    await glimra.captureWith("ctrl+alt+k", id);
    await glimra.pressToHide("Escape", id);
    assert.equal(glimra.stderr, "");
  });
});
