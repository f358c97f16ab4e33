// SPDX-License-Identifier: MIT
// Any colour: the popover's saturation/brightness area and hue strip, the recent colours
// kept for the session, and the eyedropper taking a pixel of the frozen image.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");
const { gradient } = require("./images");

let env;
let o;
before(async () => {
  env = await startEnv();
  o = await openOverlay(env, { vw: 1000, vh: 600 });
});
after(() => env.close());

const hex = (rgb) => "#" + rgb.map((v) => v.toString(16).padStart(2, "0")).join("");
const recent = () =>
  o.page.evaluate(() => [...document.querySelectorAll("#picker-recent button")].map((b) => b.dataset.color));

// Presses on a canvas of the popover at a fraction of it and drags to another.
async function dragOn(id, from, to) {
  const b = await o.box(id);
  await o.mouse.move(b.x + from[0] * b.w, b.y + from[1] * b.h);
  await o.mouse.down();
  await o.mouse.move(b.x + to[0] * b.w, b.y + to[1] * b.h);
  await o.mouse.up();
}

// A short line in the current colour and the colour of its middle in the export.
async function lineColour(y) {
  await o.keyboard.press("l");
  await o.drag([
    [300, y],
    [400, y],
  ]);
  return hex((await o.peekPng()).at(350, y).slice(0, 3));
}

test("the popover's area and hue strip make the colour of the next object", async () => {
  await o.resetPage();
  await o.select(0, 0, 1000, 600);
  await o.keyboard.press("3");
  await o.page.click("#more-colors");
  assert.equal(await o.visible("picker"), true);
  assert.equal(await o.page.getAttribute("#more-colors", "aria-expanded"), "true");
  await dragOn("picker-sv", [0.5, 0.5], [2, -1]); // held at the top-right corner: full colour
  await dragOn("picker-hue", [0.1, 0.5], [1 / 3, 0.5]); // hue 120
  assert.equal(await o.text("picker-hex"), "#00FF00");
  await o.keyboard.press("Escape");
  assert.equal(await o.visible("picker"), false);
  assert.equal(await o.count("close_overlay"), 0, "Escape closed the popover only");
  assert.equal((await o.state()).color, "#00ff00", "the swatch stands for the colour");
  assert.equal(await lineColour(100), "#00ff00");
  await o.page.click('[data-color="#2563eb"]');
  assert.equal(await lineColour(150), "#2563eb", "the fixed colours still work");
});

test("with the popover open a press on the image takes that pixel's colour, as the magnifier shows it", async () => {
  await o.resetPage();
  await o.select(0, 0, 1000, 600);
  await o.keyboard.press("3");
  await o.page.click("#more-colors");
  await o.move(171, 520);
  assert.equal(await o.visible("loupe"), true, "the magnifier reads out the pixel to take");
  assert.equal(await o.text("loupe-hex"), hex(gradient(171, 520)).toUpperCase());
  await o.click(171, 520);
  assert.equal(await o.visible("picker"), false, "the popover closes on the pick");
  assert.equal(await o.visible("loupe"), false);
  assert.equal(await o.state().then((s) => s.canUndo), false, "the press drew nothing");
  assert.equal(await lineColour(100), hex(gradient(171, 520)));
  // The frozen image, not what is drawn on it: a press on the line takes the pixel under it.
  await o.page.click("#more-colors");
  await o.click(350, 100);
  assert.equal((await o.state()).color, hex(gradient(350, 100)));
  // A fixed colour chosen while the popover is open adds nothing to the recent ones.
  await o.page.click("#more-colors");
  const before = await recent();
  await o.page.click('[data-color="#f59e0b"]');
  await o.keyboard.press("Escape");
  await o.page.click("#more-colors");
  assert.deepEqual(await recent(), before);
  assert.equal((await o.state()).color, "#f59e0b");
  await o.keyboard.press("Escape");
});

test("recent colours are kept newest first, without repeats, across captures", async () => {
  await o.resetPage();
  await o.select(0, 0, 1000, 600);
  const picks = [
    [10, 500],
    [20, 510],
    [10, 500],
  ];
  for (const p of picks) {
    await o.page.click("#more-colors");
    await o.click(...p);
  }
  await o.resetPage();
  await o.select(0, 0, 1000, 600);
  await o.page.click("#more-colors");
  const list = await recent();
  assert.deepEqual(list.slice(0, 2), [hex(gradient(10, 500)), hex(gradient(20, 510))]);
  assert.equal(new Set(list).size, list.length, "no colour twice");
  await o.page.click(`#picker-recent [data-color="${list[1]}"]`);
  await o.keyboard.press("Escape");
  assert.equal(await lineColour(200), list[1]);
});

test("a tool chosen while the popover is open ends the picking: the next press draws", async () => {
  await o.resetPage();
  await o.select(0, 0, 1000, 600);
  for (const choose of [() => o.keyboard.press("l"), () => o.page.click('[data-tool="arrow"]')]) {
    await o.page.click("#more-colors");
    await choose();
    assert.equal(await o.visible("picker"), false);
    const before = (await o.state()).color;
    await o.drag([
      [100, 300],
      [200, 300],
    ]);
    assert.equal((await o.state()).color, before, "no colour taken");
  }
  assert.equal(await o.objectCount(), 2);
});
