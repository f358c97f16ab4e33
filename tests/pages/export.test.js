// SPDX-License-Identifier: MIT
// The export: exact size and pixels at page scales 1 and 1.5, the raw bodies
// handed to copy and save, busy, and the two kinds of failure.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");
const { gradient } = require("./images");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

// Compares every pixel of the export with the frozen image, except those `skip` names.
function assertImageRect(png, sel, skip = () => false) {
  assert.deepEqual([png.width, png.height], [sel.w, sel.h]);
  let bad = 0,
    first = null;
  for (let y = 0; y < sel.h; y++)
    for (let x = 0; x < sel.w; x++) {
      if (skip(sel.x + x, sel.y + y)) continue;
      const want = [...gradient(sel.x + x, sel.y + y), 255];
      if (png.at(x, y).some((v, i) => v !== want[i])) {
        bad++;
        first = first || [x, y, png.at(x, y), want];
      }
    }
  assert.equal(bad, 0, `pixels differing from the frozen image, first ${JSON.stringify(first)}`);
}

for (const { vw, vh, w, h, sel, shared = false } of [
  { vw: 1280, vh: 720, w: 1280, h: 720, sel: { x: 101, y: 57, w: 300, h: 200 } },
  { vw: 1280, vh: 720, w: 1920, h: 1080, sel: { x: 300, y: 150, w: 450, h: 300 } },
  { vw: 1280, vh: 720, w: 1920, h: 1080, sel: { x: 300, y: 150, w: 450, h: 300 }, shared: true },
]) {
  const how = shared ? ", the image handed over with the event" : "";
  test(`the export is the selected rectangle, pixel for pixel, at k = ${w / vw}${how}`, async () => {
    const o = await openOverlay(env, { vw, vh, w, h, shared });
    await o.select(sel.x, sel.y, sel.w, sel.h);
    assert.deepEqual((await o.state()).sel, sel);
    assert.equal((await o.box("size-tag")).x, sel.x / o.k);

    // A box inside, drawn in the selection's top-left part, and its stroke width.
    await o.keyboard.press("r");
    await o.drag([
      [sel.x + 30, sel.y + 30],
      [sel.x + 120, sel.y + 90],
    ]);
    // Line widths, step radii and fonts are CSS sizes times k.
    await o.keyboard.press("n");
    await o.click(sel.x + 200, sel.y + 60);
    await o.keyboard.press("t");
    await o.click(sel.x + 30, sel.y + 150);
    await o.keyboard.type("k");
    await o.keyboard.press("Enter");
    const r = 19 * o.k + 2; // outline included, plus the anti-aliased fringe
    const near = (x, y) =>
      (x >= sel.x + 20 && x <= sel.x + 130 && y >= sel.y + 20 && y <= sel.y + 100) ||
      (x >= sel.x + 20 && x <= sel.x + 80 && y >= sel.y + 140 && y <= sel.y + 200) ||
      Math.hypot(x - sel.x - 200, y - sel.y - 60) <= r;
    let png = await o.copyPng();
    assertImageRect(png, sel, near);
    assert.deepEqual(png.at(75, 30).slice(0, 3), [239, 68, 68], "the box's top edge");
    assert.deepEqual(png.at(200, 60 - 16 * o.k).slice(0, 3), [239, 68, 68], "the step's fill");

    // Save sends the same export as a raw body too, from the button as from the keys.
    await o.resetPage();
    await o.select(sel.x, sel.y, sel.w, sel.h);
    await o.page.click("#act-save");
    await o.page.waitForFunction(() => window.__fake.commands().includes("save_image"));
    png = await o.lastPng("save_image");
    assertImageRect(png, sel);
    await o.close();
  });
}

test("a copy under way ignores a second copy and presses, but not keys", async () => {
  const o = await openOverlay(env);
  await o.select(100, 100, 200, 150);
  await o.script("copy_image", [{ hold: true, hide: true }]);
  await o.keyboard.press("Control+c");
  await o.page.waitForFunction(() => window.__fake.held() === 1);
  await o.keyboard.press("Control+c");
  await o.keyboard.press("Enter");
  await o.page.click("#act-copy");
  await o.keyboard.press("Control+s");
  assert.deepEqual(
    (await o.commands()).filter((c) => c.endsWith("_image")),
    ["copy_image"],
  );

  await o.keyboard.press("p");
  await o.drag([
    [150, 150],
    [200, 200],
  ]);
  await o.keyboard.press("ArrowRight");
  const s = await o.state();
  assert.equal(s.tool, "pen", "tool letters still act");
  assert.equal(s.canUndo, false, "presses are ignored");
  assert.deepEqual(s.sel, { x: 101, y: 100, w: 200, h: 150 }, "arrows still act");

  await o.page.evaluate(() => window.__fake.release());
  await o.page.waitForFunction(() => !document.getElementById("hint").hidden);
  await o.close();
});

test("Escape closes the overlay even while a copy is under way", async () => {
  const o = await openOverlay(env);
  await o.select(100, 100, 200, 150);
  await o.script("copy_image", [{ hold: true }]);
  await o.keyboard.press("Enter");
  await o.page.waitForFunction(() => window.__fake.held() === 1);
  await o.keyboard.press("Escape");
  assert.equal(await o.count("close_overlay"), 1);
  await o.close();
});

test("a failed export or command shows the error and clears busy", async () => {
  const o = await openOverlay(env);
  // The hiding case first: a hidden overlay keeps no image, so the copy after the loop
  // follows a failed copy that kept everything.
  const cases = [
    {
      name: "save fails after the overlay was hidden",
      key: "Control+s",
      arrange: () => o.script("save_image", [{ hide: true, error: "Permission denied (os error 13)" }]),
      toast: "Something went wrong: Permission denied (os error 13)",
      keepsState: false,
    },
    {
      name: "the pixels cannot be read",
      key: "Control+c",
      arrange: () =>
        o.page.evaluate(() => {
          CanvasRenderingContext2D.prototype.getImageData = function () {
            throw new Error("export failed");
          };
        }),
      toast: "Something went wrong: Error: export failed",
      keepsState: true,
    },
    {
      name: "copy refused",
      key: "Control+c",
      arrange: () => o.script("copy_image", [{ error: "expected raw PNG bytes" }]),
      toast: "Something went wrong: expected raw PNG bytes",
      keepsState: true,
    },
  ];
  for (const c of cases) {
    await o.page.reload();
    await o.page.waitForFunction(() => window.__fake.listening("capture-ready") > 0);
    await o.capture();
    await o.select(100, 100, 200, 150);
    await o.keyboard.press("n");
    await o.click(150, 150);
    await c.arrange();
    await o.keyboard.press(c.key);
    await o.page.waitForFunction(() => !document.getElementById("toast").hidden);
    assert.equal(await o.text("toast"), c.toast, c.name);
    const s = await o.state();
    if (c.keepsState) {
      assert.equal(s.phase, "selected", c.name);
      assert.equal(s.canUndo, true, c.name);
    }
    if (c === cases[0]) await o.page.waitForFunction(() => document.getElementById("toast").hidden);
  }
  // After a failed copy the next one goes through.
  await o.select(100, 100, 200, 150);
  const png = await o.copyPng();
  assert.deepEqual([png.width, png.height], [200, 150]);
  await o.close();
});

// The native side shows the overlay again after a cancelled or failed save (and a
// failed copy) without "overlay-hidden": the page keeps everything for another try.
test("a cancelled or failed save keeps the area, the annotations and the tool", async () => {
  const o = await openOverlay(env);
  const cases = [
    { name: "save cancelled", key: "Control+s", command: "save_image", answer: { value: null }, toast: null },
    {
      name: "save failed",
      key: "Control+s",
      command: "save_image",
      answer: { error: "No space left on device (os error 28)" },
      toast: "Something went wrong: No space left on device (os error 28)",
    },
    {
      name: "copy failed",
      key: "Enter",
      command: "copy_image",
      answer: { error: "the clipboard is not available" },
      toast: "Something went wrong: the clipboard is not available",
    },
  ];
  await o.select(100, 100, 200, 150);
  await o.keyboard.press("r");
  await o.drag([
    [120, 120],
    [180, 180],
  ]);
  await o.keyboard.press("l");
  for (const c of cases) {
    const before = await o.count(c.command);
    await o.script(c.command, [{ hold: true, ...c.answer }]);
    await o.keyboard.press(c.key);
    await o.page.waitForFunction(() => window.__fake.held() === 1);
    await o.page.evaluate(() => window.__fake.release());
    await o.page.waitForFunction(
      ([cmd, n]) => window.__fake.commands().filter((x) => x === cmd).length > n,
      [c.command, before],
    );
    if (c.toast) {
      await o.page.waitForFunction(() => !document.getElementById("toast").hidden);
      assert.equal(await o.text("toast"), c.toast, c.name);
    } else {
      assert.equal(await o.visible("toast"), false, `${c.name}: no message`);
    }
    const s = await o.state();
    assert.deepEqual(
      [s.phase, s.sel, s.tool, s.canUndo],
      ["selected", { x: 100, y: 100, w: 200, h: 150 }, "line", true],
      c.name,
    );
  }
  // The page answers the next action.
  await o.page.waitForFunction(() => document.getElementById("toast").hidden);
  await o.keyboard.press("Control+s");
  await o.page.waitForFunction(() => window.__fake.commands().filter((x) => x === "save_image").length === 3);
  const png = await o.lastPng("save_image");
  assert.deepEqual([png.width, png.height], [200, 150]);
  assert.deepEqual(png.at(20, 40).slice(0, 3), [239, 68, 68], "with the box drawn before");
  await o.close();
});
