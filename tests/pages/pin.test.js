// SPDX-License-Identifier: MIT
// The pin page (its image shown once drawn, the wheel's zoom steps with where the pointer is,
// copy, closing) and the overlay's hand-over of a pin and of "Open with".
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openPage, openOverlay, bmpOf } = require("./harness");
const { gradient, decodePng } = require("./images");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

const calls = (page, command) =>
  page.evaluate(
    (c) =>
      window.__fake
        .exportCalls()
        .filter((x) => x.command === c)
        .map((x) => x.args),
    command,
  );
const text = (page, id) =>
  page.evaluate((i) => {
    const el = document.getElementById(i);
    return el.hidden ? null : el.textContent;
  }, id);

async function openPin(answers = []) {
  env.servers.setImage("glim/pin/3", bmpOf(200, 100));
  const page = await openPage(env, "pin.html?pin=3", { vw: 200, vh: 100, answers });
  await page.waitForFunction(() => window.__fake.commands().includes("pin_ready"));
  return page;
}

test("a pin shows its image filling the window once drawn, then zooms by whole steps about the pointer", async () => {
  const page = await openPin([["zoom_pin", [{ value: { zoom: 110 } }, { value: { zoom: 100 } }]]]);
  assert.deepEqual(await calls(page, "pin_ready"), [{ pin: 3 }]);
  assert.deepEqual(
    await page.evaluate(() => {
      const r = document.getElementById("shot").getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    }),
    [0, 0, 200, 100],
  );

  await page.mouse.move(50, 75);
  // Smooth scrolling counts as a step once it adds up to about a notch.
  await page.mouse.wheel(0, -12);
  await page.mouse.wheel(0, -12);
  assert.deepEqual(await calls(page, "zoom_pin"), []);
  await page.mouse.wheel(0, -12);
  await page.waitForFunction(() => window.__fake.commands().includes("zoom_pin"));
  assert.deepEqual(await calls(page, "zoom_pin"), [{ pin: 3, notches: 1, fx: 0.25, fy: 0.75 }]);
  await page.waitForFunction(() => document.getElementById("badge").textContent === "110 %");
  assert.equal(await page.evaluate(() => document.body.classList.contains("enlarged")), true);

  await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => window.__fake.commands().filter((c) => c === "zoom_pin").length === 2);
  assert.equal((await calls(page, "zoom_pin"))[1].notches, -1);
  await page.waitForFunction(() => document.getElementById("badge").textContent === "100 %");
  assert.equal(await page.evaluate(() => document.body.classList.contains("enlarged")), false);
  await page.context().close();
});

test("Ctrl+C copies the pin with a toast either way; Escape and a double click close it", async () => {
  const page = await openPin([["copy_pin", [{ value: null }, { error: "no pin 3" }]]]);
  await page.keyboard.press("Control+c");
  await page.waitForFunction(() => document.getElementById("toast").textContent === "Copied");
  await page.keyboard.press("Control+c");
  await page.waitForFunction(() => document.getElementById("toast").textContent === "Copy failed: no pin 3");
  assert.deepEqual(await calls(page, "copy_pin"), [{ pin: 3 }, { pin: 3 }]);
  assert.notEqual(await text(page, "toast"), null);

  await page.keyboard.press("Escape");
  await page.mouse.dblclick(100, 50);
  await page.waitForFunction(() => window.__fake.commands().filter((c) => c === "close_pin").length === 2);
  assert.deepEqual(await calls(page, "close_pin"), [{ pin: 3 }, { pin: 3 }]);
  await page.context().close();
});

test("Ctrl+P hands the area's place and its PNG to a pin, Ctrl+O the PNG to the viewer; the buttons the same", async () => {
  const o = await openOverlay(env);
  const sel = { x: 301, y: 203, w: 117, h: 55 };
  const lastRaw = async (command) => {
    const all = await o.page.evaluate(() => window.__fake.exportCalls());
    return Buffer.from(all.filter((c) => c.command === command).pop().raw, "base64");
  };
  const assertArea = (png) => {
    assert.deepEqual([png.width, png.height], [sel.w, sel.h]);
    assert.deepEqual(png.at(10, 20), [...gradient(sel.x + 10, sel.y + 20), 255]);
  };
  for (const [how, command] of [
    ["Control+p", "pin_image"],
    ["#act-pin", "pin_image"],
    ["Control+o", "open_with"],
    ["#act-open", "open_with"],
  ]) {
    await o.resetPage();
    await o.select(sel.x, sel.y, sel.w, sel.h);
    const before = await o.count(command);
    if (how.startsWith("#")) await o.page.click(how);
    else await o.keyboard.press(how);
    await o.page.waitForFunction(
      ([c, n]) => window.__fake.commands().filter((x) => x === c).length > n,
      [command, before],
    );
    const raw = await lastRaw(command);
    if (command === "pin_image") {
      assert.deepEqual([raw.readUInt32LE(0), raw.readUInt32LE(4)], [sel.x, sel.y], how);
      assertArea(decodePng(raw.subarray(8)));
    } else {
      assertArea(decodePng(raw));
    }
    assert.equal((await o.state()).phase, "idle", `${how}: the overlay resets once the native side hid it`);
  }
  await o.close();
});
