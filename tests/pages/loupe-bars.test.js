// SPDX-License-Identifier: MIT
/* global loupe -- the page's canvas by its id, in functions run by the page */
// The magnifier (cells, read-out, placement, when it shows) and where the bars go.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");
const { gradient } = require("./images");

let env;
let o;
before(async () => {
  env = await startEnv();
  o = await openOverlay(env, { vw: 1280, vh: 720 });
});
after(() => env.close());

const loupePixel = (x, y) =>
  o.page.evaluate(([px, py]) => [...loupe.getContext("2d").getImageData(px, py, 1, 1).data.slice(0, 3)], [x, y]);
const readout = async () => [await o.text("loupe-pos"), await o.text("loupe-hex")];

test("in the top-left corner the magnifier shows #111 beyond the image", async () => {
  await o.resetPage();
  await o.move(0, 0);
  assert.equal(await o.visible("loupe"), true);
  assert.deepEqual(await readout(), ["0, 0", "#000000"]);
  // 21 cells of 8 pixels; the pointer's pixel is cell (10, 10).
  const cell = (cx, cy) => loupePixel(cx * 8 + 4, cy * 8 + 4);
  for (const [cx, cy] of [
    [0, 0],
    [9, 10],
    [10, 9],
    [5, 15],
    [15, 5],
  ])
    assert.deepEqual(await cell(cx, cy), [17, 17, 17], `cell ${cx}, ${cy}`);
  assert.deepEqual(await cell(10, 10), gradient(0, 0));
  assert.deepEqual(await cell(12, 10), gradient(2, 0));
  assert.deepEqual(await cell(20, 20), gradient(10, 10));
  const outline = await loupePixel(80, 84);
  assert.ok(outline[2] > 150 && outline[0] < 120, `centre cell outline ${outline}`);
  assert.equal(
    await o.page.evaluate(() => getComputedStyle(document.getElementById("loupe-swatch")).backgroundColor),
    "rgb(0, 0, 0)",
  );
});

test("the read-out names the pixel in upper-case hex and sits under the magnifier", async () => {
  await o.resetPage();
  await o.move(171, 205);
  assert.deepEqual(await readout(), ["171, 205", "#ABCD02"]);
  assert.deepEqual(await loupePixel(84, 84), gradient(171, 205));
  assert.deepEqual(await o.box("loupe"), { x: 193, y: 227, w: 116, h: 116 });
  const info = await o.box("loupe-info");
  assert.deepEqual([info.x, info.y], [193, 345]);
});

test("an image handed over with the event reads the same in the magnifier and its read-out", async () => {
  const s = await openOverlay(env, { vw: 1280, vh: 720, shared: true });
  await s.move(171, 205);
  assert.deepEqual([await s.text("loupe-pos"), await s.text("loupe-hex")], ["171, 205", "#ABCD02"]);
  const cell = await s.page.evaluate(() => [...loupe.getContext("2d").getImageData(84, 84, 1, 1).data.slice(0, 3)]);
  assert.deepEqual(cell, gradient(171, 205));
  await s.close();
});

test("the magnifier jumps left and up near the right and bottom edges", async () => {
  await o.resetPage();
  const cases = [
    { at: [1128, 300], pos: [1150, 322] },
    { at: [1129, 300], pos: [995, 322] },
    { at: [300, 538], pos: [322, 560] },
    { at: [300, 539], pos: [322, 375] },
    { at: [1279, 719], pos: [1145, 555] },
  ];
  for (const c of cases) {
    await o.move(...c.at);
    const b = await o.box("loupe");
    assert.deepEqual([b.x, b.y], c.pos, `pointer at ${c.at}`);
  }
});

test("the magnifier shows while selecting and resizing, not while moving or drawing", async () => {
  await o.resetPage();
  await o.move(100, 100);
  await o.mouse.down();
  await o.move(300, 300);
  assert.equal(await o.visible("loupe"), true, "selecting");
  await o.mouse.up();
  assert.equal(await o.visible("loupe"), false, "hidden when the selecting drag ends");
  await o.move(200, 200);
  assert.equal(await o.visible("loupe"), false, "selected, hovering");
  await o.mouse.down();
  await o.move(210, 210);
  assert.equal(await o.visible("loupe"), false, "moving");
  await o.mouse.up();
  await o.move(310, 310);
  await o.mouse.down();
  await o.move(330, 330);
  assert.equal(await o.visible("loupe"), true, "resizing");
  await o.mouse.up();
  await o.keyboard.press("p");
  await o.drag([
    [200, 200],
    [220, 230],
  ]);
  assert.equal(await o.visible("loupe"), false, "drawing");
});

async function bars() {
  const [t, a, tipsBelow] = [
    await o.box("toolbar"),
    await o.box("actions"),
    await o.page.evaluate(() => document.getElementById("toolbar").classList.contains("tips-below")),
  ];
  return { t, a, tipsBelow };
}

test("bars go below and right of the area, or above, left and inside when there is no room", async () => {
  await o.resetPage();
  await o.select(300, 200, 800, 200);
  let { t, a, tipsBelow } = await bars();
  assert.deepEqual([t.x, t.y], [1100 - t.w, 408], "toolbar below, right-aligned");
  assert.deepEqual([a.x, a.y], [1108, 400 - a.h], "action bar right, bottom-aligned");
  assert.equal(tipsBelow, false);

  // Touching the bottom and the right: toolbar above, action bar to the left and,
  // where it would meet the toolbar, above that.
  await o.resetPage();
  await o.select(960, 600, 319, 119);
  ({ t, a } = await bars());
  assert.deepEqual([t.x, t.y], [1280 - t.w - 4, 600 - t.h - 8], "toolbar above, held 4 px from the right");
  assert.deepEqual([a.x, a.y], [960 - a.w - 8, t.y - a.h - 8]);

  // The whole screen (a drag to the last pixel takes it in): both bars inside, along
  // the bottom and the right edge.
  await o.resetPage();
  await o.select(0, 0, 1279, 719);
  assert.deepEqual((await o.state()).sel, { x: 0, y: 0, w: 1280, h: 720 });
  ({ t, a, tipsBelow } = await bars());
  assert.deepEqual([t.x, t.y], [1280 - t.w - 4, 720 - t.h - 8]);
  assert.deepEqual([a.x, a.y], [1280 - a.w - 8, t.y - a.h - 8], "above the toolbar, not over Undo and Redo");
  assert.equal(tipsBelow, false);

  // A narrow area on the left: the toolbar is held 4 px inside the screen.
  await o.resetPage();
  await o.select(20, 300, 100, 100);
  ({ t } = await bars());
  assert.equal(t.x, 4);
});

test("a toolbar near the top shows its tips below the buttons", async () => {
  await o.resetPage();
  await o.select(400, 4, 600, 30);
  const { t, tipsBelow } = await bars();
  assert.equal(t.y, 42);
  assert.equal(tipsBelow, true);
  await o.page.hover('[data-tool="pen"]');
  const tip = await o.page.evaluate(() => {
    const b = document.querySelector('[data-tool="pen"]');
    const s = getComputedStyle(b, "::after");
    return { content: s.content, top: s.top, bottom: s.bottom, height: b.offsetHeight };
  });
  assert.equal(tip.content, '"Pen · P"');
  assert.equal(tip.top, `${tip.height + 9}px`);

  await o.resetPage();
  await o.select(400, 100, 600, 300);
  await o.page.hover('[data-tool="blur"]');
  const above = await o.page.evaluate(
    () => getComputedStyle(document.querySelector('[data-tool="blur"]'), "::after").bottom,
  );
  assert.equal(above, "51px");
  assert.equal((await bars()).tipsBelow, false);
});

test("bars hide during a drag and follow the area after it and after a window resize", async () => {
  await o.resetPage();
  await o.select(400, 200, 700, 200);
  await o.move(700, 300);
  await o.mouse.down();
  await o.move(660, 280);
  assert.equal(await o.visible("toolbar"), false);
  assert.equal(await o.visible("actions"), false);
  await o.mouse.up();
  let { t, a } = await bars();
  assert.deepEqual([t.x + t.w, t.y, a.x], [1060, 388, 1068]);

  // k becomes 1.25: the area (360, 180, 700, 200) spans 288..848 by 144..304 in CSS pixels.
  await o.page.setViewportSize({ width: 1024, height: 576 });
  await o.page.waitForFunction(() => parseFloat(document.getElementById("actions").style.left) === 856);
  ({ t, a } = await bars());
  assert.deepEqual([t.x, t.y, a.x, a.y], [4, 312, 856, 304 - a.h]);
  assert.equal((await o.box("size-tag")).x, 288);
  await o.page.setViewportSize({ width: 1280, height: 720 });
  await o.page.waitForFunction(() => parseFloat(document.getElementById("actions").style.left) === 1068);
});

test("a toolbar wider than the screen keeps its left end on screen", async () => {
  await o.page.setViewportSize({ width: 800, height: 600 });
  await o.page.waitForFunction(() => window.innerWidth === 800);
  await o.resetPage();
  await o.select(480, 160, 640, 320);
  const { t } = await bars();
  assert.ok(t.w > 800 - 8, `toolbar ${t.w} px wide`);
  assert.equal(t.x, 4);
  await o.page.setViewportSize({ width: 1280, height: 720 });
  await o.page.waitForFunction(() => window.innerWidth === 1280);
});
