// SPDX-License-Identifier: MIT
// The window under the pointer before a selection: outlined, taken by a click (its client
// area with Shift), the topmost one deciding where windows overlap; Ctrl+A takes the monitor.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");

// A 2560 x 1440 monitor shown in a 1280 x 720 viewport (2 image pixels a CSS pixel), and
// the program's list, topmost first: a menu over an editor over a terminal that runs off the
// monitor's right edge (the native side has clipped it to the monitor already).
const W = 2560,
  H = 1440;
const menu = { frame: [700, 300, 300, 400], client: [700, 300, 300, 400] };
const editor = { frame: [400, 200, 1000, 800], client: [402, 240, 996, 758] };
const terminal = { frame: [1200, 600, 1360, 840], client: [1204, 630, 1356, 806] };
const windows = [menu, editor, terminal];
const rect = ([x, y, w, h]) => ({ x, y, w, h });

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

// The outline as image pixels, or null when hidden.
async function outlined(o) {
  if (!(await o.visible("window-outline"))) return null;
  const b = await o.box("window-outline");
  return { x: b.x * o.k, y: b.y * o.k, w: b.w * o.k, h: b.h * o.k };
}

test("the topmost window under the pointer is outlined, with Shift its client area", async () => {
  const o = await openOverlay(env, { vw: 1280, vh: 720, w: W, h: H, windows });
  const cases = [
    { at: [800, 400], shift: false, want: menu.frame, why: "the menu lies over the editor" },
    { at: [500, 250], shift: false, want: editor.frame, why: "the editor's title bar" },
    { at: [500, 250], shift: true, want: editor.client, why: "its title bar still names the editor" },
    { at: [1300, 900], shift: false, want: editor.frame, why: "the editor covers the terminal here" },
    { at: [2000, 1000], shift: false, want: terminal.frame, why: "only the terminal" },
    { at: [2000, 1000], shift: true, want: terminal.client, why: "the terminal's client area" },
    { at: [100, 100], shift: false, want: null, why: "no window" },
  ];
  for (const c of cases) {
    if (c.shift) await o.keyboard.down("Shift");
    await o.move(...c.at);
    assert.deepEqual(await outlined(o), c.want && rect(c.want), c.why);
    if (c.shift) await o.keyboard.up("Shift");
  }
  // Shift pressed and let go while the pointer rests changes the outline at once.
  await o.move(500, 500);
  await o.keyboard.down("Shift");
  assert.deepEqual(await outlined(o), rect(editor.client));
  await o.keyboard.up("Shift");
  assert.deepEqual(await outlined(o), rect(editor.frame));
  await o.close();
});

test("a click takes the window under it exactly, Shift+click its client area, a drag its own area", async () => {
  const o = await openOverlay(env, { vw: 1280, vh: 720, w: W, h: H, windows });
  await o.click(2000, 1000);
  let s = await o.state();
  assert.equal(s.phase, "selected");
  assert.deepEqual(s.sel, rect(terminal.frame));
  assert.equal(await o.visible("window-outline"), false, "no outline once selected");
  assert.equal(await o.visible("actions"), true);
  const png = await o.peekPng();
  assert.deepEqual([png.width, png.height], [1360, 840], "the export is the window's size");

  await o.resetPage();
  await o.keyboard.down("Shift");
  await o.click(800, 400);
  await o.keyboard.up("Shift");
  assert.deepEqual((await o.state()).sel, rect(menu.client));

  // A press that moves a little is still a click; a drag selects what it covers.
  await o.resetPage();
  await o.drag([
    [500, 500],
    [502, 503],
  ]);
  assert.deepEqual((await o.state()).sel, rect(editor.frame));
  await o.resetPage();
  await o.drag([
    [500, 500],
    [700, 640],
  ]);
  assert.deepEqual((await o.state()).sel, { x: 500, y: 500, w: 200, h: 140 });

  // Off every window a click leaves the page idle, and a click outside the selection then
  // starts over, outlining again, without taking a window it never showed.
  await o.resetPage();
  await o.click(100, 100);
  s = await o.state();
  assert.equal(s.phase, "idle");
  assert.equal(s.sel, null);
  await o.select(100, 100, 100, 100);
  await o.click(2000, 1000);
  assert.equal((await o.state()).phase, "idle");
  await o.move(2010, 1010);
  assert.deepEqual(await outlined(o), rect(terminal.frame));
  await o.close();
});

test("a list that is no list of rectangles is left out, and each capture has its own", async () => {
  const odd = [
    { frame: [1, 2] },
    "x",
    { frame: [-5, 0, 10, 10] },
    { frame: [10, 10, 0, 50] },
    { frame: [100, 100, 300.5, 200] },
    { frame: [1000, 1000, 400, 300], client: "none" },
  ];
  const o = await openOverlay(env, { vw: 1280, vh: 720, w: W, h: H, windows: odd });
  await o.move(150, 150);
  assert.equal(await o.visible("window-outline"), false);
  await o.keyboard.down("Shift");
  await o.click(1100, 1100);
  await o.keyboard.up("Shift");
  assert.deepEqual((await o.state()).sel, { x: 1000, y: 1000, w: 400, h: 300 }, "a bad client area is the frame");

  // The next capture comes without a list: nothing of the last one's is left.
  o.windows = undefined;
  await o.resetPage();
  await o.click(1100, 1100);
  assert.equal((await o.state()).phase, "idle");
  await o.close();
});

test("Ctrl+A selects the whole monitor, before a selection and after one", async () => {
  const o = await openOverlay(env, { vw: 1280, vh: 720, w: W, h: H, windows });
  await o.move(800, 400);
  await o.keyboard.press("Control+a");
  let s = await o.state();
  assert.equal(s.phase, "selected");
  assert.deepEqual(s.sel, { x: 0, y: 0, w: W, h: H });
  assert.equal(await o.visible("window-outline"), false);
  assert.equal(await o.visible("toolbar"), true);
  await o.resetPage();
  await o.select(100, 100, 300, 200);
  await o.keyboard.press("Control+a");
  assert.deepEqual((await o.state()).sel, { x: 0, y: 0, w: W, h: H });
  const png = await o.peekPng();
  assert.deepEqual([png.width, png.height], [W, H]);
  await o.close();
});

test("Copy text (X or its button) hands the area's PNG to copy_text and keeps Ctrl+C's copy apart", async () => {
  const o = await openOverlay(env, { vw: 1280, vh: 720, w: W, h: H, windows });
  assert.equal(await o.page.getAttribute("#act-text", "data-tip"), "Copy text \u00b7 X");
  for (const how of ["x", "#act-text"]) {
    await o.click(2000, 1000);
    const before = await o.count("copy_text");
    if (how === "x") await o.keyboard.press("x");
    else await o.page.click(how);
    await o.page.waitForFunction((n) => window.__fake.commands().filter((c) => c === "copy_text").length > n, before);
    const png = await o.lastPng("copy_text");
    assert.deepEqual([png.width, png.height], [1360, 840], `${how}: the window's area`);
    assert.equal(await o.count("copy_image"), 0, `${how}: no image copy`);
    await o.resetPage();
  }
  await o.close();
});
