// SPDX-License-Identifier: MIT
// The scrolling capture on an xterm at its defaults but for its TrueType font (`-fa Monospace`)
// and a blinking cursor: a thousand numbered lines, each on a background of its own from the
// 256-colour cube (but white), in turn. Read back in a column right of the text, the result must show every
// line once, in order, each exactly one cell high: what the terminal holds, independently of
// Glimra.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Session, sleep, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { copiedResult, previewId, region, scrollCapture } from "./lib/scroll.mjs";

const LINES = 1000;
const CUBE = [0, 95, 135, 175, 215, 255];
// The cube colour of line i (16 + i mod 215: white, the terminal's own background, is left
// out), and back from a pixel (-1 for none or white).
const cubeIndex = (i) => i % 215;
const decode = ([r, g, b]) => {
  const [a, c, d] = [r, g, b].map((v) => CUBE.indexOf(v));
  const index = a < 0 || c < 0 || d < 0 ? -1 : 36 * a + 6 * c + d;
  return index === 215 ? -1 : index;
};

async function column(session, png, x, height) {
  const raw = await session.run("convert", [png, "-crop", `1x${height}+${x}+0`, "+repage", "-depth", "8", "rgb:-"], {
    encoding: "buffer",
  });
  return Array.from({ length: height }, (_, y) => [raw[3 * y], raw[3 * y + 1], raw[3 * y + 2]]);
}

test(
  "an xterm with its TrueType font and a blinking cursor: every line once, in order",
  {
    timeout: 120000,
  },
  async () => {
    const session = await new Session().start({ width: 1280, height: 1024 });
    const glimra = new Glimra(session).start();
    try {
      const overlay = await glimra.overlayId();
      const program =
        `import sys, time\nfor i in range(${LINES}):\n` +
        `    text = f"{i + 1:04d} " + "glimra terminal test "[: i % 21 + 1] * (i % 3 + 1)\n` +
        '    sys.stdout.write(f"\\x1b[48;5;{16 + i % 215}m" + text.ljust(79) + "\\x1b[0m\\n")\n' +
        "sys.stdout.flush()\ntime.sleep(3600)\n";
      session.spawn("xterm", [
        "-T",
        "glimra-test-terminal",
        "-fa",
        "Monospace",
        "-bc",
        "-sl",
        "5000",
        "-geometry",
        "80x30+40+40",
        "-e",
        "/usr/bin/python3",
        "-c",
        program,
      ]);
      const id = (
        await session.run("xdotool", ["search", "--sync", "--onlyvisible", "--name", "^glimra-test-terminal$"])
      )
        .trim()
        .split("\n")[0];
      const g = await glimra.geometry(id);
      // The output has ended when the line above the cursor is the last one.
      const shot = `${session.dir}/screen.png`;
      const lastColour = await waitFor(
        "the output to end",
        async () => {
          await session.run("import", ["-window", "root", shot]);
          const col = await column(session, shot, g.x + g.width - 30, g.y + g.height);
          const seen = col
            .slice(g.y)
            .map(decode)
            .filter((v) => v >= 0);
          return seen.at(-1) === cubeIndex(LINES - 1) ? seen.at(-1) : null;
        },
        { timeout: 20000, every: 300 },
      );
      assert.equal(lastColour, cubeIndex(LINES - 1));
      // The user scrolls back to the first line, then captures inside the text.
      await session.run("xdotool", ["mousemove", String(g.x + 200), String(g.y + 200)]);
      await session.run("xdotool", ["click", "--repeat", "300", "--delay", "2", "4"]);
      await waitFor(
        "the first line on screen",
        async () => {
          await session.run("import", ["-window", "root", shot]);
          const col = await column(session, shot, g.x + g.width - 30, g.y + 40);
          return col.slice(g.y).map(decode).includes(cubeIndex(0));
        },
        { timeout: 20000, every: 300 },
      );
      await sleep(300); // the last wheel clicks drawn

      const lines = await scrollCapture(glimra, session, overlay, [
        g.x + 10,
        g.y + 8,
        g.x + g.width - 10,
        g.y + g.height - 8,
      ]);
      const [, , rw] = region(lines);
      assert.equal(lines.at(-2), "page stopped moving: reached the bottom", lines.join("\n"));
      const [width, height] = lines
        .at(-1)
        .match(/^result (\d+)x(\d+)$/)
        .slice(1)
        .map(Number);
      assert.equal(width, rw);
      const png = await copiedResult(glimra, session, await previewId(session, width, height));
      const seen = await column(session, png, width - 20, height);
      // Runs of one colour; the first and the last line may be cut by the area, and the rows
      // below the last line (the cursor's line) have the terminal's own background.
      const runs = [];
      for (const c of seen) {
        const v = decode(c);
        if (runs.length && runs.at(-1).v === v) runs.at(-1).n++;
        else runs.push({ v, n: 1 });
      }
      const coloured = runs.filter((r) => r.v >= 0);
      assert.equal(coloured[0].v, cubeIndex(0), "the first line first");
      assert.equal(coloured.length, LINES, `${coloured.length} lines of ${LINES}`);
      coloured.forEach((r, i) => assert.equal(r.v, cubeIndex(i), `line ${i + 1} in its place`));
      const cell = coloured[1].n;
      const wrong = coloured.slice(1, -1).filter((r) => r.n !== cell);
      assert.deepEqual(wrong, [], `every line ${cell} rows high`);
      // Nothing but the lines and the terminal's background after them.
      assert.ok(runs.indexOf(coloured.at(-1)) >= runs.length - 2, "nothing after the last line");
    } finally {
      await glimra.stop();
      await session.stop();
    }
  },
);
