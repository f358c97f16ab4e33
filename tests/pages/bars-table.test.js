// SPDX-License-Identifier: MIT
// Whatever the selection, the toolbar, the action bar and the size tag stay on screen,
// apart from each other, and every control can be clicked where it is.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

// Image pixels of a 1280 x 720 monitor.
const SELECTIONS = {
  "whole screen": [0, 0, 1280, 720],
  "top-left corner": [0, 0, 35, 35],
  "top-right corner": [1245, 0, 35, 35],
  "bottom-left corner": [0, 685, 35, 35],
  "bottom-right corner": [1245, 685, 35, 35],
  "tiny at the top": [636, 0, 8, 8],
  "tiny at the bottom": [636, 712, 8, 8],
  "tiny at the left": [0, 356, 8, 8],
  "tiny at the right": [1272, 356, 8, 8],
  "small near the top": [500, 6, 60, 24],
  "tall and thin": [600, 0, 10, 720],
  "wide and flat": [0, 350, 1280, 10],
  "in the middle": [300, 200, 400, 300],
};

function layout(page) {
  return page.evaluate(() => {
    const rect = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    };
    const buttons = [...document.querySelectorAll("#toolbar button, #actions button")];
    const blocked = buttons
      .filter((b) => {
        const r = b.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return !hit || hit.closest("button") !== b;
      })
      .map((b) => b.getAttribute("aria-label"));
    return {
      view: { w: innerWidth, h: innerHeight },
      toolbar: rect(document.getElementById("toolbar")),
      actions: rect(document.getElementById("actions")),
      tag: rect(document.getElementById("size-tag")),
      blocked,
    };
  });
}

const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const onScreen = (r, v) => r.x >= 0 && r.y >= 0 && r.x + r.w <= v.w && r.y + r.h <= v.h;

for (const [label, view] of [
  ["1280 px at 100 %", { vw: 1280, vh: 720 }],
  ["1280 px at 150 %", { vw: 853, vh: 480 }],
]) {
  test(`bars and the size tag never cover each other, ${label}`, async () => {
    const o = await openOverlay(env, { ...view, w: 1280, h: 720 });
    for (const [name, [x, y, w, h]] of Object.entries(SELECTIONS)) {
      await o.resetPage();
      await o.drag([
        [x, y],
        [x + w / 2, y + h / 2],
        [Math.min(x + w, 1279), Math.min(y + h, 719)],
      ]);
      assert.deepEqual((await o.state()).sel, { x, y, w, h }, name);
      const l = await layout(o.page);
      for (const part of ["toolbar", "actions", "tag"])
        assert.ok(onScreen(l[part], l.view), `${name}: ${part} on screen ${JSON.stringify(l[part])}`);
      assert.ok(!overlap(l.toolbar, l.actions), `${name}: the action bar covers the toolbar`);
      assert.ok(!overlap(l.toolbar, l.tag), `${name}: the toolbar covers the size tag`);
      assert.ok(!overlap(l.actions, l.tag), `${name}: the action bar covers the size tag`);
      assert.deepEqual(l.blocked, [], `${name}: controls that cannot be clicked`);
      // The colour popover opens on screen and leaves the action bar at hand.
      await o.page.click("#more-colors");
      const picker = await o.box("picker");
      assert.ok(onScreen(picker, l.view), `${name}: colour popover on screen ${JSON.stringify(picker)}`);
      assert.ok(!overlap(picker, l.actions), `${name}: the colour popover covers the action bar`);
      await o.keyboard.press("Escape");
    }
    await o.close();
  });
}

test("the toolbar is one row that fits a 1280-px monitor at 150 %", async () => {
  const o = await openOverlay(env, { vw: 853, vh: 480, w: 1280, h: 720 });
  await o.select(0, 0, 1280, 720);
  const { bar, tops } = await o.page.evaluate(() => {
    const r = document.getElementById("toolbar").getBoundingClientRect();
    const mids = [...document.querySelectorAll("#toolbar button")].map((b) => {
      const q = b.getBoundingClientRect();
      return Math.round(q.top + q.height / 2);
    });
    return { bar: { x: r.left, w: r.width }, tops: [...new Set(mids)] };
  });
  assert.equal(tops.length, 1, `buttons centred on one line: ${tops}`);
  assert.ok(bar.x >= 4 && bar.x + bar.w <= 853 - 4, `toolbar ${JSON.stringify(bar)} within the screen`);
  await o.close();
});
