// SPDX-License-Identifier: MIT
// The scrolling capture on Debian's Chromium at its defaults (smooth scrolling on), over the
// whole viewport of a page with a sticky header, a fixed footer and pictures. Every page row has
// a colour of its own beside its text, so the result can be read back row by row and compared
// with what the page is, independently of Glimra: the header once at the top, every row once
// and in order at its full height, the footer once at the bottom.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { copiedResult, previewId, region, scrollCapture } from "./lib/scroll.mjs";

const ROWS = 240;
const ROW = 40;
const HEADER = [0x1b, 0x2a, 0x3a];
const FOOTER = [0x3a, 0x1b, 0x2a];
const HEADER_H = 48;
const FOOTER_H = 56;
const rowColour = (i) => [40 + (i % 20) * 10, 40 + Math.floor(i / 20) * 10, 200];
const css = ([r, g, b]) => `rgb(${r},${g},${b})`;

async function writePage(session, dir) {
  mkdirSync(dir, { recursive: true });
  // Pictures: smooth gradients, as photos and charts are to the matcher.
  for (const n of [0, 1, 2]) {
    await session.run("convert", [
      "-size",
      "240x36",
      `gradient:#${["f80", "08f", "8f0"][n]}-#222`,
      join(dir, `picture-${n}.png`),
    ]);
  }
  const rows = Array.from(
    { length: ROWS },
    (_, i) =>
      `<div class="r" style="background:${css(
        rowColour(i),
      )}">row ${i + 1} of ${ROWS}: ${"lorem ipsum dolor sit amet ".repeat(1 + (i % 3))}${
        i % 10 === 5 ? `<img src="picture-${i % 3}.png" alt="">` : ""
      }</div>`,
  ).join("\n");
  writeFileSync(
    join(dir, "page.html"),
    `<!doctype html><meta charset="utf-8"><title>sticky</title>
<style>
body{margin:0;font:15px sans-serif;background:#fff}
header{position:sticky;top:0;height:${HEADER_H}px;background:${css(HEADER)};color:#fff;
  padding-left:60px;line-height:${HEADER_H}px}
footer{position:fixed;left:0;right:0;bottom:0;height:${FOOTER_H}px;background:${css(FOOTER)};
  color:#fff;padding-left:60px;line-height:${FOOTER_H}px}
main{padding-bottom:${FOOTER_H}px}
.r{height:${ROW}px;box-sizing:border-box;padding-left:60px;display:flex;align-items:center;
  gap:16px;white-space:nowrap;overflow:hidden}
img{height:36px}
</style>
<header>Sticky header: Glimra's scrolling capture test</header>
<main>${rows}</main>
<footer>Fixed footer: always on screen</footer>`,
  );
}

// The bounding box of the pixels of `colour` on the screen, read from a screenshot.
async function boxOf(session, shot, [r, g, b]) {
  const out = await session.run("convert", [
    shot,
    "-fill",
    "black",
    "-fuzz",
    "1%",
    "+opaque",
    `rgb(${r},${g},${b})`,
    "-format",
    "%@",
    "info:",
  ]);
  const m = out.match(/(\d+)x(\d+)\+(\d+)\+(\d+)/);
  return m ? m.slice(1).map(Number) : null;
}

// One column of a PNG as [r, g, b] per row.
async function column(session, png, x, height) {
  const raw = await session.run("convert", [png, "-crop", `1x${height}+${x}+0`, "+repage", "-depth", "8", "rgb:-"], {
    encoding: "buffer",
  });
  return Array.from({ length: height }, (_, y) => [raw[3 * y], raw[3 * y + 1], raw[3 * y + 2]]);
}

const near = (a, b) => a.every((v, k) => Math.abs(v - b[k]) <= 4);

test(
  "Chromium, whole viewport: the sticky header and the fixed footer once, every row once",
  {
    timeout: 120000,
  },
  async () => {
    const session = await new Session().start({ width: 1280, height: 1024 });
    const glimra = new Glimra(session).start();
    try {
      const overlay = await glimra.overlayId();
      const dir = join(session.dir, "page");
      await writePage(session, dir);
      const args = [
        "--no-first-run",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-features=Translate",
        `--user-data-dir=${join(session.dir, "chromium")}`,
        "--window-position=30,30",
        "--window-size=900,900",
        `file://${join(dir, "page.html")}`,
      ];
      if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
      session.spawn("/usr/bin/chromium", args);
      // The page is drawn once its header and footer are on the screen.
      const shot = join(session.dir, "screen.png");
      const { header, footer } = await waitFor(
        "the page drawn",
        async () => {
          await session.run("import", ["-window", "root", shot]);
          const h = await boxOf(session, shot, HEADER);
          const f = await boxOf(session, shot, FOOTER);
          return h && f && h[0] > 300 ? { header: h, footer: f } : null;
        },
        { timeout: 60000, every: 300 },
      );
      // The whole viewport but the scroll bar: the header's left and top to the footer's
      // bottom; the header stops short of the scroll bar.
      const [hw, , hx, hy] = header;
      const [, fh, , fy] = footer;
      const lines = await scrollCapture(glimra, session, overlay, [hx, hy, hx + hw, fy + fh]);
      const [rx, ry, rw, rh] = region(lines);
      // How much of the header and the footer the area holds, as the screen showed them before
      // the capture (the browser's frame may shade the viewport's first rows).
      const onScreen = await column(session, shot, rx + 20, ry + rh);
      let headerRows = 0;
      while (near(onScreen[ry + headerRows], HEADER)) headerRows++;
      let footerRows = 0;
      while (near(onScreen[ry + rh - 1 - footerRows], FOOTER)) footerRows++;
      assert.equal(lines.at(-2), "page stopped moving: reached the bottom", lines.join("\n"));
      const bands = lines.find((l) => l.startsWith("fixed bands: "));
      const [top, bottom] = bands
        .match(/top (\d+), bottom (\d+) rows$/)
        .slice(1)
        .map(Number);
      assert.ok(top > 0 && top <= headerRows && bottom > 0 && bottom <= footerRows, bands);

      const [width, height] = lines
        .at(-1)
        .match(/^result (\d+)x(\d+)$/)
        .slice(1)
        .map(Number);
      assert.equal(width, rw);
      const png = await copiedResult(glimra, session, await previewId(session, width, height));
      // The truth: header, every row at its full height, footer; read in a column left of the
      // text and the pictures.
      const truth = [...Array(headerRows).fill(HEADER)];
      for (let i = 0; i < ROWS; i++) truth.push(...Array(ROW).fill(rowColour(i)));
      truth.push(...Array(footerRows).fill(FOOTER));
      const seen = await column(session, png, 20, height);
      const wrong = truth.filter((c, y) => !seen[y] || !near(c, seen[y])).length;
      // Runs of one colour, for a message that shows where the result went wrong.
      const runs = [];
      for (const c of seen) {
        if (runs.length && near(runs.at(-1).c, c)) runs.at(-1).n++;
        else runs.push({ c, n: 1 });
      }
      const odd = runs
        .filter((r) => r.n !== ROW)
        .map((r) => `${r.c.join(",")}x${r.n}`)
        .join(" ");
      assert.equal(height, truth.length, `result ${height} rows, the page ${truth.length}: ${odd}`);
      assert.equal(wrong, 0, `${wrong} rows differ from the page`);
    } finally {
      await glimra.stop();
      await session.stop();
    }
  },
);
