// SPDX-License-Identifier: MIT
// Starting a scrolling capture from the overlay: the action-bar button and the key W
// send the selection in image pixels; a refusal shows in the toast and the overlay stays.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

const scrollCalls = (o) =>
  o.page.evaluate(() =>
    window.__fake
      .exportCalls()
      .filter((c) => c.command === "start_scroll_capture")
      .map((c) => c.args),
  );

for (const view of [
  { vw: 1280, vh: 720 },
  { vw: 1280, vh: 720, w: 1920, h: 1080 },
]) {
  test(`W and the button send the selection in image pixels, k = ${(view.w || view.vw) / view.vw}`, async () => {
    const o = await openOverlay(env, view);
    assert.equal(await o.page.getAttribute("#act-scroll", "data-tip"), "Scrolling capture · W");
    await o.select(300, 150, 450, 300);
    await o.keyboard.press("w");
    await o.page.click("#act-scroll");
    await o.keyboard.press("Shift+W");
    const want = { x: 300, y: 150, width: 450, height: 300 };
    assert.deepEqual(await scrollCalls(o), [want, want, want]);
    await o.close();
  });
}

test("W does nothing before a selection, types into the text box, and not with Ctrl", async () => {
  const o = await openOverlay(env);
  await o.keyboard.press("w");
  await o.select(100, 100, 300, 200);
  await o.keyboard.press("Control+w");
  await o.keyboard.press("t");
  await o.click(150, 150);
  await o.keyboard.type("why");
  assert.equal(await o.page.inputValue("#text-input"), "why");
  assert.deepEqual(await scrollCalls(o), []);
  await o.close();
});

test("a refused scrolling capture shows its reason and keeps the overlay as it was", async () => {
  const o = await openOverlay(env);
  await o.select(100, 100, 19, 60);
  await o.keyboard.press("r");
  await o.drag([
    [105, 105],
    [115, 150],
  ]);
  for (const [how, reason] of [
    ["key", "Select a bigger area to scroll"],
    ["button", "nothing captured"],
  ]) {
    await o.script("start_scroll_capture", [{ error: reason }]);
    if (how === "key") await o.keyboard.press("w");
    else await o.page.click("#act-scroll");
    await o.page.waitForFunction(
      (t) => document.getElementById("toast").textContent === t,
      "Something went wrong: " + reason,
    );
    assert.equal(await o.visible("toast"), true);
    const s = await o.state();
    assert.deepEqual(
      [s.phase, s.sel, s.tool, s.canUndo],
      ["selected", { x: 100, y: 100, w: 19, h: 60 }, "rect", true],
      how,
    );
  }
  assert.equal(await o.count("close_overlay"), 0);
  await o.close();
});
