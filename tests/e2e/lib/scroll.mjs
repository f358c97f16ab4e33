// SPDX-License-Identifier: MIT
// Scrolling captures driven as a user does: the scroll log that says when one has ended, and
// the result taken from the preview window.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "node:assert/strict";
import { waitFor } from "./session.mjs";

export const logPath = (session) => join(session.env.XDG_STATE_HOME, "Glimra", "scroll-log.txt");

export function readLog(session) {
  try {
    return readFileSync(logPath(session), "utf8").split("\n");
  } catch {
    return null;
  }
}

// Lines from a child's stdout, and a wait for the first one matching.
export function lineReader(child) {
  const lines = [];
  let partial = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (d) => {
    partial += d;
    const parts = partial.split("\n");
    partial = parts.pop();
    lines.push(...parts);
  });
  return {
    lines,
    next: (re) => waitFor(`a line matching ${re}`, () => lines.find((l) => re.test(l)), { timeout: 20000 }),
  };
}

// Print, a drag over (x0, y0)-(x1, y1), then W: the capture has started.
export async function startScrollCapture(glimra, overlay, [x0, y0, x1, y1]) {
  await glimra.captureWith("Print", overlay);
  await glimra.drag(x0, y0, x1, y1);
  await glimra.pressToHide("w", overlay);
}

// The lines of the log once a capture has written it; `before` is the previous capture's log,
// which the new one replaces.
export function finishedLog(session, before = null) {
  return waitFor(
    "the scroll log",
    () => {
      const lines = readLog(session);
      const done = lines && /^(result|error)/.test(lines.at(-1));
      return done && (!before || lines.join("\n") !== before.join("\n")) ? lines : null;
    },
    { timeout: 120000, every: 200 },
  );
}

// Print, a drag and W; resolves with the finished log's lines.
export async function scrollCapture(glimra, session, overlay, area) {
  const before = readLog(session);
  await startScrollCapture(glimra, overlay, area);
  return finishedLog(session, before);
}

// The area the capture watched, as the log's first line tells it.
export function region(lines) {
  const m = lines[0].match(/region x(\d+) y(\d+) (\d+)x(\d+)$/);
  return m.slice(1).map(Number);
}

// The log of a wheel-driven capture of lib/scroll_window.py that went down to the bottom, and
// the window's own lines (`scrollerLines`) agree on it; the area and the result's size.
export function assertScrolledToBottom(lines, scrollerLines) {
  const [rx, ry, rw, rh] = region(lines);
  assert.equal(lines[1], "modifier keys released: true");
  assert.match(lines[2], /^cursor at \(\d+,\d+\) target child 0x[0-9a-f]+ root 0x[0-9a-f]+$/);
  assert.doesNotMatch(lines[2], / 0x0\b/, "a window was found under the area");
  assert.match(lines[3], /^step 0: Wheel x2 -> Rows\(\d+\)$/);
  assert.equal(lines.at(-2), "page stopped moving: reached the bottom");

  // The page is at its bottom, and the result runs from the first frame to there.
  const values = scrollerLines.filter((l) => l.startsWith("value "));
  const [value, max] = values.at(-1).split(" ").slice(1).map(Number);
  assert.equal(value, max);
  const [width, height] = lines
    .at(-1)
    .match(/^result (\d+)x(\d+)$/)
    .slice(1)
    .map(Number);
  assert.equal(width, rw);
  assert.equal(height, rh + max);
  return { rx, ry, width, height };
}

// The preview window opened for a width x height result.
export function previewId(session, width, height) {
  return waitFor(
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
}

// The page sets the image from its script, after its keys are listened to: once the image shows
// (pixels that are not the page's flat background in the image area), keys reach the page.
export async function imageShown(session, preview) {
  const info = await session.run("xwininfo", ["-id", preview]);
  const width = Number(info.match(/Width:\s+(\d+)/)[1]);
  const spot = `x:0x${Number(preview).toString(16)}[16x16+${Math.floor(width / 2) - 8}+110]`;
  await waitFor(
    "the image in the preview",
    async () =>
      Number(
        await session.run("convert", [spot, "-format", "%[fx:standard_deviation]", "info:"], { allowFail: true }),
      ) > 0.01,
  );
}

const clipboardPng = async (session) =>
  Buffer.from(
    await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], {
      encoding: "buffer",
      allowFail: true,
    }),
  );

// The result, copied from the focused preview with Ctrl+C as a user would, read back from the
// clipboard into a file. `previous` is the file of an earlier copy, which this one must replace.
export async function copiedResult(glimra, session, preview, previous = null) {
  await waitFor("the preview to have the focus", async () => (await glimra.focusWindow()) === preview);
  const old = previous ? readFileSync(previous) : Buffer.alloc(0);
  assert.deepEqual(await clipboardPng(session), old, "the clipboard holds no newer image yet");
  await imageShown(session, preview);
  await session.run("xdotool", ["key", "ctrl+c"]);
  const png = await waitFor(
    "the copied image",
    async () => {
      const now = await clipboardPng(session);
      return now.length > 0 && !now.equals(old) ? now : null;
    },
    { timeout: 10000, every: 200 },
  );
  const file = join(session.dir, `result-${Date.now()}.png`);
  writeFileSync(file, png);
  return file;
}
