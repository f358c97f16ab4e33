// SPDX-License-Identifier: MIT
// The scrolling capture end to end: a real GTK 3 scrolled window and a real xterm, scrolled by
// the program itself after Print, a drag over the window and W; the stitched PNG, copied from
// the preview, must hold the scrolled content's true pixels down to its bottom.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, root, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { writePattern, differingPixels } from "./lib/pattern.mjs";
import { assertScrolledToBottom, lineReader, region, scrollCapture } from "./lib/scroll.mjs";

// The result, copied from the preview window titled with its size as a user would, read back
// from the clipboard (lib/scroll.mjs has copiedResult for a preview already found).
// `shown(id)` tells when the preview window displays the result.
async function copiedResultTitled(glimra, session, width, height, shown) {
  const preview = await waitFor(
    "the preview",
    async () =>
      (
        await session.run("xdotool", ["search", "--name", `^Scrolling capture \\(${width} x ${height}\\)$`], {
          allowFail: true,
        })
      )
        .trim()
        .split("\n")
        .filter(Boolean)[0],
  );
  await waitFor("the preview to have the focus", async () => (await glimra.focusWindow()) === preview);
  // The page takes keys once its script has run, which is before it shows the image.
  await waitFor("the preview to show the result", () => shown(preview), { timeout: 20000, every: 200 });
  // Ctrl+C is the preview's Copy.
  await session.run("xdotool", ["key", "ctrl+c"]);
  await waitFor(
    "the copied image",
    async () =>
      /image\/png/.test(
        await session.run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { allowFail: true }),
      ),
    { timeout: 10000, every: 200 },
  );
  const png = await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { encoding: "buffer" });
  const file = join(session.dir, "result.png");
  writeFileSync(file, png);
  return file;
}

test("a GTK scrolled window is scrolled to its bottom and stitched pixel for pixel", async () => {
  const session = await new Session().start({ width: 1280, height: 1024 });
  const content = join(session.dir, "content.ppm");
  const [cw, ch] = [600, 2400];
  writePattern(content, cw, ch);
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

    const lines = await scrollCapture(glimra, session, overlay, [vx + 30, vy + 40, vx + 430, vy + 360]);
    const { rx, ry, width, height } = assertScrolledToBottom(lines, out.lines);
    // Only the pattern brings thousands of colours into the preview.
    const png = await copiedResultTitled(
      glimra,
      session,
      width,
      height,
      async (id) =>
        Number(await session.run("convert", [`x:${id}`, "-format", "%k", "info:"], { allowFail: true })) > 5000,
    );
    assert.equal(await differingPixels(session, png, content, rx - vx, ry - vy, width, height), 0);
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

// The xterms' background, a colour nothing else on the screen has.
const background = "#123456";

// An xterm holding `lines` numbered lines of differing text, its cursor hidden (it is drawn
// differently with and without the focus).
function startXterm(session, name, geometry, lines) {
  const program =
    `for i in range(1, ${lines + 1}):\n` +
    `    print(f"{i:03d} " + "glimra scroll test "[: i % 19 + 1] * (i % 4 + 1))\n` +
    `print("\\x1b[?25l", end="", flush=True)\n` +
    `import time\ntime.sleep(3600)\n`;
  session.spawn("xterm", [
    "-T",
    name,
    "-fn",
    "fixed",
    "-geometry",
    geometry,
    "-sl",
    "1000",
    "-bg",
    background,
    "-fg",
    "#f0e0c0",
    "-e",
    "/usr/bin/python3",
    "-c",
    program,
  ]);
}

// The client area of the window named `name`: its id and geometry on the root, read once the
// window manager has placed and mapped it.
async function windowNamed(glimra, session, name) {
  const id = (await session.run("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${name}$`]))
    .trim()
    .split("\n")[0];
  return { id, ...(await glimra.geometry(id)) };
}

// Pixels of a screen rectangle that differ from another screen rectangle of the same size.
async function screenDiffers(session, shot, [x, y], [x2, y2], w, h) {
  const a = join(session.dir, "a.png");
  const b = join(session.dir, "b.png");
  await session.run("convert", [shot, "-crop", `${w}x${h}+${x}+${y}`, "+repage", a]);
  await session.run("convert", [shot, "-crop", `${w}x${h}+${x2}+${y2}`, "+repage", b]);
  return differingPixels(session, a, b, 0, 0, w, h);
}

test("an xterm is scrolled through its scrollback to the bottom and stitched exactly", async () => {
  const session = await new Session().start({ width: 1400, height: 1500 });
  const glimra = new Glimra(session).start();
  try {
    const overlay = await glimra.overlayId();
    // The truth: the same lines in an xterm tall enough to show them all at once.
    startXterm(session, "glimra-test-truth", "80x90+760+10", 80);
    startXterm(session, "glimra-test-xterm", "80x24+40+60", 80);
    const truth = await windowNamed(glimra, session, "glimra-test-truth");
    const small = await windowNamed(glimra, session, "glimra-test-xterm");
    const shot = join(session.dir, "screen.png");
    const grabScreen = () => session.run("import", ["-window", "root", shot]);
    // An xterm jumps to the bottom on new output, so the scroll back waits until the small one
    // shows its last 24 rows (lines 58-80 and the hidden cursor's row) as the tall one does.
    const rows = 24 * 13;
    await waitFor(
      "the xterm to finish its output",
      async () => {
        await grabScreen();
        return (
          (await screenDiffers(
            session,
            shot,
            [small.x, small.y + 2],
            [truth.x, truth.y + 2 + 57 * 13],
            small.width,
            rows,
          )) === 0
        );
      },
      { timeout: 20000, every: 200 },
    );

    // The user scrolls the xterm back to its first line before capturing.
    await session.run("xdotool", ["mousemove", String(small.x + 200), String(small.y + 150)]);
    await session.run("xdotool", ["click", "--repeat", "40", "--delay", "5", "4"]);
    await waitFor(
      "the xterm to show its first lines",
      async () => {
        await grabScreen();
        return (
          (await screenDiffers(session, shot, [small.x, small.y], [truth.x, truth.y], small.width, small.height)) === 0
        );
      },
      { timeout: 20000, every: 200 },
    );
    const truthShot = join(session.dir, "truth.png"); // before the preview can cover it
    await session.run("convert", [shot, truthShot]);

    const lines = await scrollCapture(glimra, session, overlay, [
      small.x + 20,
      small.y + 10,
      small.x + 420,
      small.y + 300,
    ]);
    const [rx, ry, rw] = region(lines);
    assert.match(lines[2], /^cursor at \(\d+,\d+\) target child 0x[0-9a-f]+ root 0x[0-9a-f]+$/);
    const [child, root] = lines[2].match(/0x[0-9a-f]+/g);
    assert.notEqual(child, root, "the VT100 widget inside the xterm shell");
    assert.equal(Number(root), Number(small.id), "the xterm shell is the top-level");
    assert.match(lines[3], /^step 0: Wheel x2 -> Rows\(\d+\)$/);
    assert.equal(lines.at(-2), "page stopped moving: reached the bottom");

    // 80 lines of 13 pixels plus the hidden cursor's line, from the area's top to the bottom.
    const [width, height] = lines
      .at(-1)
      .match(/^result (\d+)x(\d+)$/)
      .slice(1)
      .map(Number);
    assert.equal(width, rw);
    const bottom = 2 + 81 * 13 - (ry - small.y); // the inner border is 2 pixels
    assert.ok(height <= bottom && height > bottom - 13 * 24, `height ${height}`);
    const png = await copiedResultTitled(
      glimra,
      session,
      width,
      height,
      async (id) =>
        Number(
          await session.run(
            "convert",
            [`x:${id}`, "-fill", "black", "+opaque", background, "-format", "%[fx:maxima]", "info:"],
            { allowFail: true },
          ),
        ) > 0,
    );
    assert.equal(
      await differingPixels(session, png, truthShot, truth.x + rx - small.x, truth.y + ry - small.y, width, height),
      0,
    );
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
