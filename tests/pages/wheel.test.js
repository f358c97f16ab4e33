// SPDX-License-Identifier: MIT
// The wheel steps the stroke width between and beyond the named sizes, within bounds, and
// shows it in a badge for a moment.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");

const GREY = () => [128, 128, 128];
let env;
let o;
before(async () => {
  env = await startEnv();
  o = await openOverlay(env, { vw: 1000, vh: 600, pixel: GREY });
});
after(() => env.close());

// One notch (or as much smooth scrolling) and the badge that answers it.
async function wheel(dy, expect) {
  await o.mouse.wheel(0, dy);
  await o.page.waitForFunction(
    (t) => document.getElementById("width-badge").textContent === t && !document.getElementById("width-badge").hidden,
    expect,
  );
}

// How many pixels of red a column of the export holds: the stroke's width.
function coverage(png, x, y0, y1) {
  let sum = 0;
  for (let y = y0; y <= y1; y++) sum += (png.at(x, y)[0] - 128) / (239 - 128);
  return sum;
}

test("the wheel walks the width table up and down and stops at its ends", async () => {
  await o.resetPage();
  await o.select(100, 100, 800, 400);
  await o.keyboard.press("2");
  await o.resetPage();
  await o.move(500, 300);
  await o.mouse.wheel(0, -100); // no area yet: no change, so the first step below goes from 4
  await o.select(100, 100, 800, 400);
  await o.move(500, 300);
  const up = ["5 px", "6 px", "7 px", "8 px", "10 px", "12 px", "14 px", "16 px", "20 px", "24 px", "24 px"];
  for (const t of up) await wheel(-100, t);
  for (const t of [
    "20 px",
    "16 px",
    "14 px",
    "12 px",
    "10 px",
    "8 px",
    "7 px",
    "6 px",
    "5 px",
    "4 px",
    "3 px",
    "2 px",
    "1 px",
    "1 px",
  ]) {
    await wheel(100, t);
  }
  assert.ok(Number.isNaN((await o.state()).sizeIdx), "no named size is marked at 1 px");
  // Smooth scrolling: small deltas add up to a step; a change of direction starts again.
  await o.mouse.wheel(0, -25);
  await o.mouse.wheel(0, 10);
  await o.mouse.wheel(0, -25);
  await wheel(-20, "2 px");
  assert.equal((await o.state()).sizeIdx, 0, "2 px is the thin size");
  const box = await o.box("width-badge");
  assert.ok(
    Math.abs(box.x - 518) <= 1 && box.y < 300 && box.y > 250,
    `badge beside the pointer ${JSON.stringify(box)}`,
  );
  await o.page.waitForFunction(() => document.getElementById("width-badge").hidden, null, { timeout: 5000 });
});

test("what is drawn takes the width the wheel set, and S goes on to the next named size", async () => {
  await o.resetPage();
  await o.select(0, 0, 1000, 600);
  await o.keyboard.press("2"); // the size outlives a capture
  await o.keyboard.press("l");
  await o.move(500, 300);
  await wheel(-100, "5 px"); // from the medium 4
  await o.drag([
    [100, 100],
    [300, 100],
  ]);
  for (let i = 0; i < 5; i++) await wheel(-100, ["6 px", "7 px", "8 px", "10 px", "12 px"][i]);
  await o.drag([
    [100, 200],
    [300, 200],
  ]);
  await o.keyboard.press("n");
  await wheel(100, "10 px");
  await o.click(600, 300); // radius 10 + 2 x 10
  const png = await o.copyPng();
  assert.ok(Math.abs(coverage(png, 200, 90, 110) - 5) < 0.5, `5 px line: ${coverage(png, 200, 90, 110)}`);
  assert.ok(Math.abs(coverage(png, 200, 185, 215) - 12) < 0.5, `12 px line: ${coverage(png, 200, 185, 215)}`);
  assert.ok(png.at(600, 300 - 28)[0] > 230, "the step's circle reaches 28 px up");
  assert.deepEqual(png.at(600, 300 - 32).slice(0, 3), [128, 128, 128], "and no further than 30");

  await o.resetPage();
  await o.select(0, 0, 400, 400);
  await o.keyboard.press("s");
  assert.equal((await o.state()).sizeIdx, 0, "from 10 px past the thick size S wraps to thin");
  await o.move(200, 200);
  await wheel(-100, "3 px");
  await o.keyboard.press("s");
  assert.equal((await o.state()).sizeIdx, 1, "from 3 px to the medium 4");
});
