// SPDX-License-Identifier: MIT
// `glimra capture` from a script: each option against the X server's own image of the screen
// (ImageMagick's `import -window root`), pixel for pixel, through the running copy and through a
// short-lived one, with the exit codes and lines a script reads.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFile } from "node:child_process";
import { existsSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, binary, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { showPattern } from "./lib/pattern.mjs";
import { startWatcher, trayItem } from "./lib/tray.mjs";
import { notificationServer } from "./lib/glimra.mjs";

const W = 2560,
  H = 720;
const monitors = [
  [1280, 720, 0, 0],
  [1280, 720, 1280, 0],
];

function glimraCapture(session, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ["capture", ...args], {
      env: session.env,
      cwd: session.dir,
      stdio: ["ignore", "pipe", "pipe"],
    });
    const out = [];
    let stderr = "";
    child.stdout.on("data", (d) => out.push(d));
    child.stderr.on("data", (d) => {
      stderr += d;
    });
    child.once("error", reject);
    child.once("close", (code) => resolve({ code, stdout: Buffer.concat(out), stderr }));
  });
}

// The X server's own image of the whole screen, once per session.
async function rootImage(session) {
  const file = join(session.dir, "root.png");
  if (!existsSync(file)) await session.run("import", ["-window", "root", file]);
  return file;
}

// Differing pixels between `file` and the rectangle [x, y, w, h] of the X server's image.
async function differing(session, file, [x, y, w, h]) {
  const crop = join(session.dir, `ref-${x}-${y}-${w}-${h}.png`);
  await session.run("convert", [await rootImage(session), "-crop", `${w}x${h}+${x}+${y}`, "+repage", crop]);
  const size = (await session.run("identify", ["-format", "%w %h", file])).trim();
  assert.equal(size, `${w} ${h}`, `${file} is ${size}`);
  return new Promise((resolve) => {
    execFile("compare", ["-metric", "AE", crop, file, "null:"], { env: session.env }, (_e, _out, err) =>
      resolve(Number(String(err).trim().split(" ")[0])),
    );
  });
}

async function withSession(body, { running = true, before } = {}) {
  const session = await new Session().start({ width: W, height: H, monitors });
  await showPattern(session, W, H);
  if (before) await before(session);
  const glimra = running ? new Glimra(session).start() : null;
  try {
    const id = glimra ? await glimra.overlayId() : null;
    await body({ session, glimra, id });
    if (glimra) assert.equal(glimra.stderr, "");
  } finally {
    if (glimra) await glimra.stop();
    await session.stop();
  }
}

// Each option that names a part of the screen, as a script would use it.
const cases = [
  { args: ["--full"], rect: [0, 0, W, H] },
  { args: [], rect: [0, 0, W, H] },
  { args: ["--monitor", "0"], rect: [0, 0, 1280, 720] },
  { args: ["--monitor", "1"], rect: [1280, 0, 1280, 720] },
  { args: ["--area", "301x77+1200+13"], rect: [1200, 13, 301, 77] },
  { args: ["--area", "1x1+2559+719"], rect: [2559, 719, 1, 1] },
];

test("through the running copy: each part of the screen, exactly as the X server has it", async () => {
  await withSession(async ({ session, glimra, id }) => {
    for (const [i, c] of cases.entries()) {
      const file = join(session.dir, `case-${i}.png`);
      const got = await glimraCapture(session, [...c.args, "--output", `case-${i}.png`]);
      assert.equal(got.code, 0, `${c.args}: ${got.stderr}`);
      assert.equal(got.stdout.toString(), `${file}\n`, `${c.args}`);
      assert.equal(got.stderr, "");
      assert.equal(await differing(session, file, c.rect), 0, `${c.args}`);
    }
    await session.run("xdotool", ["mousemove", "1500", "300"]);
    const under = await glimraCapture(session, ["--monitor-under-pointer", "--output", "u.png"]);
    assert.equal(under.code, 0, under.stderr);
    assert.equal(await differing(session, join(session.dir, "u.png"), [1280, 0, 1280, 720]), 0);
    assert.equal(await glimra.visible(id), false, "the overlay never showed");
  });
});

test("failures: one line on standard error and exit code 1; usage errors exit code 2", async () => {
  await withSession(async ({ session }) => {
    const failures = [
      { args: ["--monitor", "2"], says: /^glimra: there is no monitor 2 \(monitors: 2, counting from 0\)\n$/ },
      {
        args: ["--area", "10x10+2555+0"],
        says: /^glimra: the area 10x10\+2555\+0 is off the screen \(2560x720\+0\+0\)\n$/,
      },
      { args: ["--output", "/nonexistent/folder/x.png"], says: /^glimra: \/nonexistent\/folder\/x\.png: .+\n$/ },
    ];
    for (const f of failures) {
      const got = await glimraCapture(session, f.args);
      assert.equal(got.code, 1, `${f.args}: ${got.stderr}`);
      assert.match(got.stderr, f.says);
      assert.equal(got.stdout.length, 0);
    }
    for (const args of [["--monitor"], ["--full", "--window"], ["--no-frame"], ["--bogus"]]) {
      const got = await glimraCapture(session, args);
      assert.equal(got.code, 2, `${args}`);
      assert.match(got.stderr, /^glimra capture: .*; see glimra --help\n$/);
    }
  });
});

test("outputs: a folder takes the pattern, - writes the PNG to standard output, and the clipboard", async () => {
  await withSession(async ({ session }) => {
    const area = [640, 100, 700, 300];
    const folder = join(session.dir, "shots");
    await session.run("mkdir", [folder]);
    const into = await glimraCapture(session, [
      "--area",
      "700x300+640+100",
      "--output",
      folder,
      "--output",
      folder,
      "--clipboard",
    ]);
    assert.equal(into.code, 0, into.stderr);
    const paths = into.stdout.toString().trim().split("\n");
    assert.equal(paths.length, 2);
    assert.match(paths[0], /\/shots\/Glimra \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png$/);
    assert.equal(paths[1], paths[0].replace(/\.png$/, " (2).png"));
    for (const p of paths) assert.equal(await differing(session, p, area), 0, p);
    const clip = join(session.dir, "clip.png");
    writeFileSync(
      clip,
      await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { encoding: "buffer" }),
    );
    assert.equal(await differing(session, clip, area), 0, "the clipboard");

    const piped = await glimraCapture(session, ["--monitor", "1", "--output", "-"]);
    assert.equal(piped.code, 0, piped.stderr);
    const file = join(session.dir, "piped.png");
    writeFileSync(file, piped.stdout);
    assert.equal(await differing(session, file, [1280, 0, 1280, 720]), 0);

    const jpeg = await glimraCapture(session, ["--full", "--output", "photo.jpg"]);
    assert.equal(jpeg.code, 0, jpeg.stderr);
    assert.equal((await session.run("identify", ["-format", "%m", join(session.dir, "photo.jpg")])).trim(), "JPEG");
  });
});

// An xterm at a known place; the window manager frames it and makes it active.
async function activeXterm(session) {
  session.spawn("xterm", ["-T", "framed", "-geometry", "60x10+300+150"]);
  const id = await waitFor(
    "the xterm",
    async () =>
      (await session.run("xdotool", ["search", "--onlyvisible", "--name", "^framed$"], { allowFail: true }))
        .trim()
        .split("\n")[0],
  );
  await session.run("xdotool", ["windowactivate", "--sync", id]);
  await waitFor(
    "the xterm to be active",
    async () => (await session.run("xdotool", ["getactivewindow"])).trim() === id,
  );
  const info = await session.run("xwininfo", ["-id", id]);
  const num = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  const client = [num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height")];
  const extents = (await session.run("xprop", ["-id", id, "_NET_FRAME_EXTENTS"]))
    .match(/= (.*)$/m)[1]
    .split(",")
    .map(Number);
  const [left, right, top, bottom] = extents;
  const frame = [client[0] - left, client[1] - top, client[2] + left + right, client[3] + top + bottom];
  return { client, frame, extents };
}

test("--window: the active window with its frame, or without it", async () => {
  await withSession(async ({ session }) => {
    const { client, frame, extents } = await activeXterm(session);
    assert.ok(
      extents.some((e) => e > 0),
      "Openbox draws a frame",
    );
    const framed = await glimraCapture(session, ["--window", "--output", "framed.png"]);
    assert.equal(framed.code, 0, framed.stderr);
    const bare = await glimraCapture(session, ["--window", "--no-frame", "--output", "bare.png"]);
    assert.equal(bare.code, 0, bare.stderr);
    assert.equal(await differing(session, join(session.dir, "framed.png"), frame), 0);
    assert.equal(await differing(session, join(session.dir, "bare.png"), client), 0);
  });
});

test("--delay waits before it grabs", async () => {
  await withSession(async ({ session }) => {
    const pending = glimraCapture(session, ["--delay", "3", "--monitor", "0", "--output", "later.png"]);
    // The screen changes while the capture waits: what it grabs is the new one.
    await session.run("xsetroot", ["-solid", "#3366cc"]);
    const got = await pending;
    assert.equal(got.code, 0, got.stderr);
    const colours = (await session.run("convert", [join(session.dir, "later.png"), "-unique-colors", "txt:-"]))
      .trim()
      .split("\n")
      .slice(1);
    assert.deepEqual(
      colours.map((l) => l.match(/#[0-9A-F]{6}/)[0]),
      ["#3366CC"],
    );
  });
});

test("--interactive: the overlay, and the selection goes where the options say; Escape cancels", async () => {
  await withSession(async ({ session, glimra, id }) => {
    await session.run("xdotool", ["mousemove", "400", "300"]);
    const pending = glimraCapture(session, ["--interactive", "--output", "picked.png"]);
    await waitFor("the overlay to show", () => glimra.visible(id), { timeout: 30000 });
    await waitFor("the overlay to have the focus", async () => (await glimra.focusWindow()) === id);
    await glimra.drag(200, 150, 200 + 321, 150 + 123);
    await glimra.pressToHide("Return", id);
    const got = await pending;
    assert.equal(got.code, 0, got.stderr);
    assert.equal(got.stdout.toString(), `${join(session.dir, "picked.png")}\n`);
    assert.equal(await differing(session, join(session.dir, "picked.png"), [200, 150, 321, 123]), 0);

    const cancelled = glimraCapture(session, ["--interactive", "--output", "never.png"]);
    await waitFor("the overlay to show", () => glimra.visible(id), { timeout: 30000 });
    await waitFor("the overlay to have the focus", async () => (await glimra.focusWindow()) === id);
    await glimra.pressToHide("Escape", id);
    const no = await cancelled;
    assert.equal(no.code, 1);
    assert.equal(no.stderr, "glimra: cancelled\n");
    assert.equal(existsSync(join(session.dir, "never.png")), false);
  });
});

test("with no copy running a short-lived one captures and ends", async () => {
  await withSession(
    async ({ session }) => {
      const got = await glimraCapture(session, ["--area", "200x100+1180+300", "--output", "alone.png"]);
      assert.equal(got.code, 0, got.stderr);
      assert.equal(got.stdout.toString(), `${join(session.dir, "alone.png")}\n`);
      assert.equal(await differing(session, join(session.dir, "alone.png"), [1180, 300, 200, 100]), 0);
      const failed = await glimraCapture(session, ["--monitor", "7"]);
      assert.equal(failed.code, 1);
      assert.match(failed.stderr, /^glimra: there is no monitor 7/);
      // It claimed nothing: no instance socket is left behind.
      assert.deepEqual(
        readdirSync(join(session.env.XDG_RUNTIME_DIR, "glimra")).filter((f) => f.endsWith(".sock")),
        [],
      );
    },
    { running: false },
  );
});

test('the tray: "Capture whole screen" saves every monitor and says where; "Capture in 3 s" counts down', async () => {
  let notifications;
  await withSession(
    async ({ session, glimra, id }) => {
      const { prop, click } = await trayItem(session);
      await click("Capture whole screen");
      const [saved] = await notifications(1);
      const folder = join(session.home, "Pictures", "Glimra");
      const name = saved.body.replace(/^Saved /, "");
      assert.match(name, /^Glimra \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png$/);
      assert.deepEqual(saved.actions, ["open-folder", "Open folder"]);
      assert.equal(await differing(session, join(folder, name), [0, 0, W, H]), 0);
      assert.equal(await glimra.visible(id), false);

      await click("Capture in 3 s");
      await waitFor("the countdown in the tooltip", async () =>
        /Glimra: capture in [123] s/.test(await prop("ToolTip")),
      );
      await waitFor("the overlay to show", () => glimra.visible(id), { timeout: 30000 });
      assert.match(await prop("ToolTip"), /Glimra: click or Print Screen to capture/);
      await glimra.pressToHide("Escape", id);
    },
    {
      before: async (session) => {
        await startWatcher(session);
        notifications = await notificationServer(session);
      },
    },
  );
});
