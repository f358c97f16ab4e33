// SPDX-License-Identifier: MIT
// The text tool: the box, what a commit keeps, and how it meets copy and Escape.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");
const { flatGrey } = require("./images");

let env;
let o;
before(async () => {
  env = await startEnv();
  o = await openOverlay(env, { vw: 1000, vh: 700, pixel: flatGrey });
});
after(() => env.close());

async function openBoxAt(x, y) {
  await o.resetPage();
  await o.select(100, 100, 600, 400);
  await o.keyboard.press("t");
  await o.click(x, y);
  assert.equal((await o.state()).textOpen, true);
  assert.equal(await o.page.evaluate(() => document.activeElement.id), "text-input");
}

// Columns and rows of the screen that differ from the flat grey, within a rectangle.
function inkBox(png, x0, y0, x1, y1) {
  let box = null;
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      if (
        png
          .at(x, y)
          .slice(0, 3)
          .every((v) => Math.abs(v - 128) <= 8)
      )
        continue;
      box = box
        ? { x0: Math.min(box.x0, x), y0: Math.min(box.y0, y), x1: Math.max(box.x1, x), y1: Math.max(box.y1, y) }
        : { x0: x, y0: y, x1: x, y1: y };
    }
  return box;
}

const boxStyle = () =>
  o.page.evaluate(() => {
    const s = document.getElementById("text-input").style;
    return { left: s.left, top: s.top, width: s.width, height: s.height, fontSize: s.fontSize, color: s.color };
  });

test("a commit drops trailing white space and keeps leading white space", async () => {
  await openBoxAt(200, 200);
  await o.keyboard.type("  hello  ");
  await o.keyboard.press("Shift+Enter");
  await o.keyboard.press("Shift+Enter");
  assert.equal(await o.page.evaluate(() => document.getElementById("text-input").value), "  hello  \n\n");
  await o.keyboard.press("Enter");
  const s = await o.state();
  assert.equal(s.tool, "text", "letters typed in the box never reach the page's keys");
  assert.deepEqual([s.textOpen, s.canUndo], [false, true]);
  await o.click(200, 300);
  await o.keyboard.type("hello");
  await o.keyboard.press("Enter");
  const png = await o.peekPng();
  const spaced = inkBox(png, 90, 90, 300, 190),
    plain = inkBox(png, 90, 190, 300, 290);
  assert.ok(spaced.x0 - plain.x0 >= 8, `the leading spaces stay: ink from ${spaced.x0} against ${plain.x0}`);
  assert.equal(spaced.x1 - spaced.x0, plain.x1 - plain.x0);
});

test("an empty or blank box leaves nothing, and Escape in the box only cancels it", async () => {
  const copies = await o.count("copy_image");
  for (const typed of ["", "   ", " \t \n"]) {
    await openBoxAt(200, 200);
    await o.page.fill("#text-input", typed);
    await o.keyboard.press("Enter");
    assert.equal((await o.state()).canUndo, false, JSON.stringify(typed));
  }
  await openBoxAt(200, 200);
  await o.keyboard.type("gone");
  await o.keyboard.press("Escape");
  const s = await o.state();
  assert.deepEqual([s.canUndo, s.textOpen, s.phase], [false, false, "selected"]);
  assert.equal(await o.count("copy_image"), copies);
  assert.equal(await o.count("close_overlay"), 0);
  await o.keyboard.press("Escape");
  assert.equal(await o.count("close_overlay"), 1);
});

test("the box sits at the press, starts small and grows with its text and size", async () => {
  await openBoxAt(240, 180);
  assert.deepEqual(await boxStyle(), {
    left: "239px",
    top: "179px",
    width: "60px",
    height: "28.6px",
    fontSize: "22px",
    color: "rgb(239, 68, 68)",
  });
  await o.keyboard.type("abcdefghij");
  let st = await boxStyle();
  assert.equal(parseFloat(st.width), 148.4);
  assert.equal(parseFloat(st.height), 32.4);
  await o.keyboard.press("Shift+Enter");
  await o.keyboard.type("x");
  st = await boxStyle();
  assert.equal(parseFloat(st.width), 148.4);
  assert.equal(parseFloat(st.height), 58.8);

  // Size and colour clicks keep the focus in the box and restyle it.
  await o.page.click('[data-size="2"]');
  await o.page.click('[data-color="#22c55e"]');
  st = await boxStyle();
  assert.equal(st.fontSize, "32px");
  assert.equal(st.color, "rgb(34, 197, 94)");
  assert.equal(parseFloat(st.width), 10 * 32 * 0.62 + 12);
  assert.equal(await o.page.evaluate(() => document.activeElement.id), "text-input");
  await o.keyboard.type("y");
  await o.keyboard.press("Enter");
  // The object takes the size and colour of the box at the commit: two green lines 38.4 apart.
  const png = await o.peekPng();
  const green = (y0, y1) => inkBox(png, 130, y0 - 100, 600, y1 - 100);
  const [one, two] = [green(180, 212), green(222, 257)]; // clear of the first line's descenders
  assert.ok(one && two, "two lines");
  assert.equal(two.x1 - two.x0 < (one.x1 - one.x0) / 3, true, "the second line is short");
  assert.ok(
    png.rgba.some((v, i) => i % 4 === 1 && v > 180 && png.rgba[i - 1] < 60),
    "green letters",
  );
  await o.page.click('[data-size="1"]');
  await o.page.click('[data-color="#ef4444"]');
});

test("a press elsewhere or a tool change commits the box and does nothing else", async () => {
  await openBoxAt(200, 200);
  await o.keyboard.type("first");
  await o.click(400, 300);
  let s = await o.state();
  assert.equal(s.textOpen, false, "the press that commits opens no new box");
  assert.equal(await o.objectCount(), 1);

  await o.click(400, 300);
  await o.keyboard.type("second");
  await o.page.click('[data-tool="rect"]');
  s = await o.state();
  assert.deepEqual([s.tool, s.canRedo], ["rect", false]);
  assert.equal(await o.objectCount(), 2);
});

test("Enter and Escape that an input method takes while it composes leave the box open", async () => {
  await openBoxAt(200, 200);
  await o.keyboard.type("nihon");
  // What the page gets from an input method: keys marked as composing (WebKit and Chromium
  // also give them key code 229).
  const still = await o.page.evaluate(() => {
    const box = document.getElementById("text-input");
    box.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true }));
    for (const [key, init] of [
      ["Enter", { isComposing: true }],
      ["Escape", { isComposing: true }],
      ["Enter", { keyCode: 229 }],
    ]) {
      box.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));
    }
    box.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: "日本" }));
    return document.activeElement.id;
  });
  assert.equal(still, "text-input");
  assert.deepEqual([(await o.state()).textOpen, (await o.state()).canUndo], [true, false]);
  await o.keyboard.press("Enter");
  assert.deepEqual([(await o.state()).textOpen, (await o.state()).canUndo], [false, true]);
});

test("Enter in the box commits without copying; the next Enter copies", async () => {
  await openBoxAt(200, 200);
  await o.keyboard.type("note");
  const copies = await o.count("copy_image");
  await o.keyboard.press("Enter");
  assert.equal((await o.state()).canUndo, true);
  assert.equal(await o.count("copy_image"), copies);
  await o.keyboard.press("Enter");
  await o.page.waitForFunction((n) => window.__fake.commands().filter((c) => c === "copy_image").length > n, copies);
  const png = await o.lastPng();
  assert.deepEqual([png.width, png.height], [600, 400]);
});

test("copying with the box open puts its text into the image", async () => {
  await openBoxAt(200, 200);
  await o.keyboard.type("Copied");
  const before = await o.count("copy_image");
  await o.page.click("#act-copy");
  await o.page.waitForFunction((n) => window.__fake.commands().filter((c) => c === "copy_image").length > n, before);
  const png = await o.lastPng();
  let inked = 0;
  for (let y = 100; y < 125; y++) for (let x = 100; x < 170; x++) if (png.at(x, y)[0] !== 128) inked++;
  assert.ok(inked > 100, `text pixels at the box position: ${inked}`);
  assert.deepEqual(png.at(300, 300), [128, 128, 128, 255]);
});

test("committed text stays where it was typed and looks as it did", async () => {
  for (const [color, size] of [
    ["#22c55e", 1],
    ["#ffffff", 2],
    ["#ef4444", 0],
  ]) {
    await openBoxAt(200, 200);
    await o.page.click(`[data-color="${color}"]`);
    await o.page.click(`[data-size="${size}"]`);
    await o.keyboard.type("Hg fix");
    // Inside the dashed outline only: it goes with the box.
    const b = await o.box("text-input");
    const inner = [Math.ceil(b.x) + 2, Math.ceil(b.y) + 2, Math.floor(b.x + b.w) - 2, Math.floor(b.y + b.h) - 2];
    const typed = inkBox(await o.screen(), ...inner);
    await o.keyboard.press("Enter");
    const committed = inkBox(await o.screen(), ...inner);
    assert.ok(typed && committed, color);
    for (const side of ["x0", "y0", "x1", "y1"]) {
      assert.ok(
        Math.abs(typed[side] - committed[side]) <= 2,
        `${color} ${side}: typed ${JSON.stringify(typed)}, committed ${JSON.stringify(committed)}`,
      );
    }
  }
  await o.page.click('[data-color="#ef4444"]');
  await o.page.click('[data-size="1"]');
});
