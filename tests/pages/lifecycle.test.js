// SPDX-License-Identifier: MIT
/* global stage -- the page's canvas by its id, in functions run by the page */
// Loading the frozen screen, the ready handshake, reloads and the reset on hide.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay, bmpOf } = require("./harness");
const { gradient } = require("./images");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

const stagePixel = (o, x, y) =>
  o.page.evaluate(([px, py]) => [...stage.getContext("2d").getImageData(px, py, 1, 1).data], [x, y]);
const stageSize = (o) => o.page.evaluate(() => [stage.width, stage.height]);
const near = (got, want, d) => got.slice(0, 3).every((v, i) => Math.abs(v - want[i]) <= d);

test("the frozen image is drawn dimmed before the page reports ready", async () => {
  const o = await openOverlay(env, { vw: 800, vh: 500, w: 1200, h: 750 });
  assert.deepEqual(await stageSize(o), [1200, 750]);
  assert.equal((await o.state()).phase, "idle");
  assert.deepEqual(await o.commands(), ["overlay_ready"]);
  assert.equal(await o.page.title(), "Glimra");
  assert.equal(await o.text("hint"), "Drag to select an area \u00a0\u00b7\u00a0 Esc to cancel");
  // Dim colour rgba(10, 14, 25, 0.48) over the image; inside a selection the image itself.
  // The screen is in CSS pixels (k = 1.5), so the image is compared where it is smooth.
  const dimmed = gradient(300, 201).map((c, i) => c * 0.52 + [10, 14, 25][i] * 0.48);
  assert.ok(near((await o.screen()).at(200, 134), dimmed, 6), "dimmed without a selection");
  await o.select(150, 150, 300, 300);
  let screen = await o.screen();
  assert.ok(near(screen.at(200, 134), gradient(300, 201), 6), `the image inside: ${screen.at(200, 134)}`);
  assert.ok(
    near(
      screen.at(66, 66),
      gradient(99, 99).map((c, i) => c * 0.52 + [10, 14, 25][i] * 0.48),
      6,
    ),
    "outside stays dimmed",
  );
  // The outline sits just inside the selection edge.
  const edge = screen.at(166, 100);
  assert.ok(edge[2] > 200 && edge[0] < 120, `blue outline ${edge}`);
  // k = 1.5: pointer positions are rounded to the nearest image pixel, handles hit within 9k.
  const cursorAt = async (x, y) => {
    await o.mouse.move(x, y);
    return o.page.evaluate(() => document.body.style.cursor);
  };
  assert.equal(await cursorAt(108, 108), "nwse-resize", "12 image pixels from the corner");
  assert.equal(await cursorAt(110, 110), "move", "15 image pixels from the corner");
  assert.equal(await cursorAt(90, 90), "crosshair");
  await o.resetPage();
  await o.mouse.move(201, 101);
  assert.equal(await o.text("loupe-pos"), "302, 152");
  await o.close();
});

// The dimmed screen is the frozen image itself under a dim layer, not a dimmed copy: a copy
// is another full-size buffer to fill per capture. A hide lets it go.
test("the dimmed screen shows the frozen image itself and a hide empties it", async () => {
  const o = await openOverlay(env, { vw: 400, vh: 250, shared: true, pixel: () => [200, 40, 90] });
  const shown = () =>
    o.page.evaluate(() => [...document.getElementById("shade").children].map((c) => [c.tagName, c.width, c.height]));
  assert.deepEqual(await shown(), [["CANVAS", 400, 250]]);
  assert.ok(
    near(
      (await o.screen()).at(7, 5),
      [200, 40, 90].map((c, i) => c * 0.52 + [10, 14, 25][i] * 0.48),
      2,
    ),
  );
  await o.emit("overlay-hidden");
  assert.deepEqual(await shown(), []);
  await o.close();
});

test("a new capture keeps the old image until the new one has loaded", async () => {
  const o = await openOverlay(env, { vw: 800, vh: 500 });
  await o.select(100, 100, 200, 200);
  env.servers.setImage("glim/frozen", bmpOf(640, 400));
  env.servers.holdImages();
  await o.emit("capture-ready");
  while (env.servers.heldCount() === 0) await new Promise((r) => setTimeout(r, 10));
  assert.deepEqual(await stageSize(o), [800, 500]);
  assert.equal((await o.state()).phase, "selected");
  env.servers.releaseImages();
  await o.page.waitForFunction(() => window.__fake.commands().filter((c) => c === "overlay_ready").length === 2);
  assert.deepEqual(await stageSize(o), [640, 400]);
  const s = await o.state();
  assert.deepEqual([s.phase, s.sel], ["idle", null]);
  const url = env.servers.imageRequests().pop();
  assert.match(url, /^\/glim\/frozen\?t=\d+$/);
  await o.close();
});

// Steps as the native side may send them: "capture N" (its pixels follow as frame N),
// "pixels N" (frame N with a flat green screen), "none N" (frame N without pixels: the image
// scheme serves it) and "hide". What the stage then shows, how many readies went and how many
// frames were released (a release empties the rows, as the native side's does).
for (const { name, steps, shows, readies, released } of [
  { name: "pixels after their capture", steps: ["capture 1", "pixels 1"], shows: "green", readies: 2, released: 1 },
  { name: "pixels before their capture", steps: ["pixels 1", "capture 1"], shows: "green", readies: 2, released: 1 },
  { name: "an earlier capture's pixels", steps: ["capture 2", "pixels 1"], shows: "old", readies: 1, released: 0 },
  {
    name: "the right pixels after an earlier one's",
    steps: ["capture 2", "pixels 1", "pixels 2"],
    shows: "green",
    readies: 2,
    released: 1,
  },
  {
    name: "an earlier capture's pixels, then the next capture",
    steps: ["pixels 1", "capture 2", "pixels 2"],
    shows: "green",
    readies: 2,
    released: 2,
  },
  { name: "no pixels: the image scheme's", steps: ["capture 3", "none 3"], shows: "gradient", readies: 2, released: 0 },
  { name: "pixels after a hide", steps: ["capture 4", "hide", "pixels 4"], shows: "nothing", readies: 1, released: 0 },
  {
    name: "pixels after a hide, then a hide",
    steps: ["capture 4", "hide", "pixels 4", "hide"],
    shows: "nothing",
    readies: 1,
    released: 1,
  },
]) {
  test(`shared pixels are paired with their capture by number: ${name}`, async () => {
    const o = await openOverlay(env, { vw: 400, vh: 250, pixel: () => [200, 40, 90] });
    env.servers.setImage("glim/frozen", bmpOf(400, 250));
    await o.page.evaluate((list) => {
      const at = { x: 0, y: 0, width: 1, height: 1, scale: 1 };
      const green = () => new Uint8ClampedArray(400 * 250 * 4).map((_, i) => [10, 200, 30, 255][i % 4]);
      window.__released = 0;
      const pixels = () => {
        const data = green();
        return {
          width: 400,
          height: 250,
          data,
          release: () => {
            data.fill(0);
            window.__released++;
          },
        };
      };
      for (const step of list) {
        const [what, n] = step.split(" ");
        if (what === "capture") window.__fake.emit("capture-ready", { ...at, frame: +n });
        if (what === "pixels") window.__fake.emit("frozen-frame", { frame: +n, pixels: pixels() });
        if (what === "none") window.__fake.emit("frozen-frame", { frame: +n });
        if (what === "hide") window.__fake.emit("overlay-hidden");
      }
    }, steps);
    if (readies > 1) {
      await o.page.waitForFunction(
        (n) => window.__fake.commands().filter((c) => c === "overlay_ready").length === n,
        readies,
      );
    } else {
      await o.frame();
      await o.frame();
    }
    const want = {
      green: [10, 200, 30, 255],
      old: [200, 40, 90, 255],
      gradient: [...gradient(7, 5), 255],
      nothing: [0, 0, 0, 0],
    }[shows];
    if (shows === "old") {
      // Input waits for the new image, so no selection: the dimmed old image stays.
      const shade = (await o.screen()).at(7, 5);
      assert.ok(
        near(
          shade,
          [200, 40, 90].map((c, i) => c * 0.52 + [10, 14, 25][i] * 0.48),
          2,
        ),
        `shade ${shade}`,
      );
    } else {
      await o.select(2, 2, 30, 20); // the stage shows the image inside a selection
      assert.deepEqual(await stagePixel(o, 7, 5), want);
    }
    assert.equal(await o.count("overlay_ready"), readies);
    assert.equal(await o.page.evaluate(() => window.__released), released);
    await o.close();
  });
}

test("an image that fails to load changes nothing and sends no ready", async () => {
  const o = await openOverlay(env, { vw: 800, vh: 500 });
  await o.select(100, 100, 200, 200);
  const message = o.page.waitForEvent("console", (m) => m.text() === "Could not load frozen screen");
  env.servers.failImages(true);
  try {
    await o.emit("capture-ready");
    await message;
  } finally {
    env.servers.failImages(false);
  }
  assert.deepEqual(await o.commands(), ["overlay_ready"]);
  assert.deepEqual(await stageSize(o), [800, 500]);
  const s = await o.state();
  assert.deepEqual([s.phase, s.sel], ["selected", { x: 100, y: 100, w: 200, h: 200 }]);
  await o.close();
});

test("a hidden overlay keeps nothing of its image", async () => {
  const o = await openOverlay(env, { vw: 800, vh: 500 });
  const nudged = o.page.waitForRequest((r) => r.url().includes("/glim/released"));
  await o.emit("overlay-hidden");
  await nudged; // the load that lets the engine forget the image
  // Nothing to select on: the closed capture's image is gone, not kept for a later press.
  await o.drag([
    [100, 100],
    [300, 300],
  ]);
  assert.deepEqual([(await o.state()).phase, await stageSize(o)], ["idle", [0, 0]]);
  assert.deepEqual(await o.commands(), ["overlay_ready"]);
  // The next capture brings its own.
  await o.capture();
  assert.deepEqual(await stageSize(o), [800, 500]);
  await o.close();
});

// Pixels handed over in shared memory were never a loaded resource: the hide loads nothing.
test("a hidden overlay whose image came in shared memory loads nothing to forget it", async () => {
  const o = await openOverlay(env, { vw: 400, vh: 250, shared: true });
  const loads = [];
  o.page.on("request", (r) => loads.push(new URL(r.url()).pathname));
  await o.emit("overlay-hidden");
  assert.deepEqual(await stageSize(o), [0, 0]);
  // A later load through the scheme: a load of the hide's would have gone before it.
  const frozen = o.page.waitForRequest((r) => r.url().includes("/glim/frozen"));
  await o.emit("capture-ready");
  await frozen;
  assert.deepEqual(loads, ["/glim/frozen"]);
  await o.close();
});

test("overlay-hidden clears the stage and resets the page", async () => {
  const o = await openOverlay(env, { vw: 800, vh: 500 });
  await o.select(100, 100, 300, 200);
  await o.keyboard.press("r");
  await o.drag([
    [150, 150],
    [250, 250],
  ]);
  await o.keyboard.press("Control+z");
  await o.keyboard.press("t");
  await o.click(200, 200);
  await o.keyboard.type("open");
  await o.emit("overlay-hidden");
  const s = await o.state();
  assert.deepEqual(
    [s.phase, s.sel, s.canUndo, s.canRedo, s.tool, s.textOpen],
    ["idle", null, false, false, "move", false],
  );
  assert.deepEqual(await stagePixel(o, 200, 200), [0, 0, 0, 0]);
  assert.deepEqual(await stagePixel(o, 799, 499), [0, 0, 0, 0]);
  for (const id of ["toolbar", "actions", "size-tag", "text-input", "loupe"])
    assert.equal(await o.visible(id), false, id);
  assert.equal(await o.visible("hint"), true);
  assert.deepEqual(
    await o.page.evaluate(() => [...document.querySelectorAll("[data-tool].on")].map((b) => b.dataset.tool)),
    ["move"],
  );
  assert.equal(
    await o.page.evaluate(() => document.getElementById("undo").disabled && document.getElementById("redo").disabled),
    true,
  );
  await o.close();
});
