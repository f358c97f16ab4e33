// SPDX-License-Identifier: MIT
// Selecting and adjusting the area: phases, Shift squares, handles, nudging,
// the size tag and the keyboard table.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay, bmpOf } = require("./harness");

const isRed = ([r, g, b]) => r > 200 && g < 100 && b < 100;

let env;
let o;
before(async () => {
  env = await startEnv();
  o = await openOverlay(env, { vw: 1280, vh: 720 });
});
after(() => env.close());

test("a drag under 4 pixels either way is dropped, 4 x 4 is kept", async () => {
  await o.resetPage();
  await o.drag([
    [100, 100],
    [102, 200],
    [103, 300],
  ]);
  let s = await o.state();
  assert.equal(s.phase, "idle");
  assert.equal(s.sel, null);
  assert.equal(await o.visible("hint"), true);
  assert.equal(await o.visible("size-tag"), false);
  assert.equal(await o.visible("toolbar"), false);

  await o.drag([
    [100, 100],
    [104, 104],
  ]);
  s = await o.state();
  assert.equal(s.phase, "selected");
  assert.deepEqual(s.sel, { x: 100, y: 100, w: 4, h: 4 });
  assert.equal(await o.text("size-tag"), "4 \u00d7 4");
  assert.equal(await o.visible("hint"), false);
  assert.equal(await o.visible("toolbar"), true);
  assert.equal(await o.visible("actions"), true);
});

test("Shift makes squares; a zero component counts as positive; the edge can clip them", async () => {
  const cases = [
    { from: [500, 400], to: [450, 380], sel: { x: 450, y: 350, w: 50, h: 50 } },
    { from: [500, 400], to: [500, 460], sel: { x: 500, y: 400, w: 60, h: 60 } },
    { from: [1250, 300], to: [1270, 400], sel: { x: 1250, y: 300, w: 30, h: 100 } },
  ];
  for (const c of cases) {
    await o.resetPage();
    await o.drag([c.from, c.to], { shift: true });
    assert.deepEqual((await o.state()).sel, c.sel, `Shift drag to ${c.to}`);
  }
});

test("a handle dragged past the opposite corner flips the area and keeps its id", async () => {
  await o.resetPage();
  await o.select(200, 200, 100, 80);
  await o.move(200, 200);
  await o.mouse.down();
  await o.move(350, 330);
  let s = await o.state();
  assert.deepEqual(s.sel, { x: 300, y: 280, w: 50, h: 50 }, "resized by the nw handle");
  assert.equal(await o.visible("toolbar"), false, "bars hide during a drag");
  await o.move(360, 300);
  s = await o.state();
  assert.deepEqual(s.sel, { x: 300, y: 280, w: 60, h: 20 }, "still the nw handle after the flip");
  await o.mouse.up();
  assert.equal(await o.text("size-tag"), "60 \u00d7 20");
  assert.equal(await o.visible("toolbar"), true);

  // Handles may shrink the area to 1 x 1; only the first drag needs 4 x 4.
  await o.drag([
    [360, 300],
    [300, 280],
  ]);
  s = await o.state();
  assert.equal(s.phase, "selected");
  assert.deepEqual(s.sel, { x: 300, y: 280, w: 1, h: 1 });
});

test("the mouse stops a moved area at the edge; the keyboard shrinks it there", async () => {
  await o.resetPage();
  await o.select(1200, 100, 60, 50);
  await o.drag([
    [1230, 125],
    [1260, 130],
    [1279, 125],
  ]);
  assert.deepEqual((await o.state()).sel, { x: 1220, y: 100, w: 60, h: 50 });

  const before = await o.box("actions");
  await o.keyboard.press("Shift+ArrowRight");
  assert.deepEqual((await o.state()).sel, { x: 1230, y: 100, w: 50, h: 50 });
  await o.keyboard.press("Shift+ArrowDown");
  assert.deepEqual((await o.state()).sel, { x: 1230, y: 110, w: 50, h: 50 });
  assert.notDeepEqual(await o.box("actions"), before, "bars follow a nudge");

  await o.keyboard.press("Alt+ArrowLeft");
  await o.keyboard.press("Alt+Shift+ArrowDown");
  assert.deepEqual((await o.state()).sel, { x: 1230, y: 110, w: 49, h: 60 });
  await o.keyboard.press("ArrowLeft");
  await o.keyboard.press("ArrowUp");
  assert.deepEqual((await o.state()).sel, { x: 1229, y: 109, w: 49, h: 60 });

  await o.resetPage();
  await o.select(10, 10, 4, 4);
  for (let i = 0; i < 5; i++) await o.keyboard.press("Alt+ArrowLeft");
  assert.deepEqual((await o.state()).sel, { x: 10, y: 10, w: 1, h: 4 });
  await o.keyboard.press("Shift+ArrowUp");
  assert.deepEqual((await o.state()).sel, { x: 10, y: 0, w: 1, h: 4 });
});

test("the size tag sits above the area, or inside a roomy one near the top, or beside a small one", async () => {
  for (const [y, top] of [
    [100, 74],
    [30, 4],
    [29, 33],
    [0, 4],
  ]) {
    await o.resetPage();
    await o.select(300, y, 300, 100);
    const tag = await o.box("size-tag");
    assert.equal(tag.x, 300);
    assert.equal(tag.y, top, `tag for a selection at y = ${y}`);
  }
  // Over a small area at the top the tag would hide most of it: it goes beside it.
  await o.resetPage();
  await o.select(300, 10, 60, 30);
  const tag = await o.box("size-tag");
  assert.ok(tag.x + tag.w <= 300 - 8, `left of the area: ${JSON.stringify(tag)}`);
  assert.equal(tag.y, 10);
});

test("a press outside starts a new area only while there are no annotations", async () => {
  await o.resetPage();
  await o.select(100, 100, 300, 200);
  await o.keyboard.press("r");
  await o.drag([
    [150, 150],
    [200, 200],
  ]);
  await o.keyboard.press("v");
  await o.drag([
    [600, 500],
    [700, 600],
  ]);
  let s = await o.state();
  assert.equal(s.phase, "selected");
  assert.deepEqual(s.sel, { x: 100, y: 100, w: 300, h: 200 });

  // Inside, the move tool moves the area; annotations keep their image position.
  await o.drag([
    [200, 250],
    [220, 260],
  ]);
  s = await o.state();
  assert.deepEqual(s.sel, { x: 120, y: 110, w: 300, h: 200 });
  const screen = await o.screen();
  assert.ok(isRed(screen.at(150, 175)) && isRed(screen.at(175, 150)), "the box's edges stay at 150");
  assert.ok(!isRed(screen.at(170, 175)) && !isRed(screen.at(175, 170)), "and move nowhere with the area");

  await o.keyboard.press("Control+z");
  await o.drag([
    [600, 500],
    [700, 600],
  ]);
  s = await o.state();
  assert.equal(s.phase, "selected");
  assert.deepEqual(s.sel, { x: 600, y: 500, w: 100, h: 100 });
});

test("the cursor shows the handle, the inside and the outside with the move tool", async () => {
  await o.resetPage();
  await o.select(200, 200, 200, 100);
  const cursor = () => o.page.evaluate(() => document.body.style.cursor);
  const cases = [
    [[400, 200], "nesw-resize"],
    [[205, 205], "nwse-resize"],
    [[300, 300], "ns-resize"],
    [[392, 250], "ew-resize"],
    [[300, 250], "move"],
    [[600, 600], "crosshair"],
  ];
  for (const [p, want] of cases) {
    await o.move(...p);
    assert.equal(await cursor(), want, `cursor at ${p}`);
  }
  await o.keyboard.press("t");
  assert.equal(await cursor(), "text");
  await o.keyboard.press("l");
  assert.equal(await cursor(), "crosshair");
});

test("keys do nothing but Escape before an area is selected", async () => {
  await o.resetPage();
  for (const key of ["p", "Enter", "Control+c", "2", "ArrowLeft"]) await o.keyboard.press(key);
  await o.move(100, 100);
  await o.mouse.down();
  await o.move(200, 200);
  await o.keyboard.press("r");
  let s = await o.state();
  assert.equal(s.phase, "selecting");
  assert.equal(s.tool, "move");
  assert.equal(s.sizeIdx, 1);
  await o.mouse.up();
  assert.equal(await o.count("copy_image"), 0);

  // Escape closes from every phase; the fake bridge then hides the page like the native side.
  const closes = await o.count("close_overlay");
  await o.resetPage();
  await o.keyboard.press("Escape");
  await o.move(100, 100);
  await o.mouse.down();
  await o.move(200, 200);
  await o.keyboard.press("Escape");
  await o.mouse.up();
  await o.select(100, 100, 100, 100);
  await o.keyboard.press("Escape");
  assert.equal(await o.count("close_overlay"), closes + 3);
  assert.equal((await o.state()).phase, "idle");
});

test("an Escape handed over again after the page drew closes nothing more", async () => {
  // The window passes an Escape pressed on its own picture at once and its copy later; by then
  // the next capture may be up, and the copy must not close it.
  await o.resetPage();
  const closes = await o.count("close_overlay");
  await o.page.evaluate(() => {
    window.__escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
    window.dispatchEvent(window.__escape);
  });
  await o.resetPage();
  await o.page.evaluate(() => window.dispatchEvent(window.__escape));
  assert.equal(await o.count("close_overlay"), closes + 1, "the copy closes nothing");
  await o.keyboard.press("Escape");
  assert.equal(await o.count("close_overlay"), closes + 2, "a new press closes");
});

test("tool letters, sizes, undo and redo from the keyboard", async () => {
  await o.resetPage();
  await o.select(100, 100, 400, 300);
  const marks = () =>
    o.page.evaluate(() => ({
      tool: [...document.querySelectorAll("[data-tool].on")].map((b) => b.dataset.tool),
      size: [...document.querySelectorAll("[data-size].on")].map((b) => b.dataset.size),
      undo: document.getElementById("undo").disabled,
      redo: document.getElementById("redo").disabled,
    }));
  for (const [key, tool] of [
    ["Shift+P", "pen"],
    ["h", "marker"],
    ["n", "step"],
    ["b", "blur"],
    ["a", "arrow"],
  ]) {
    await o.keyboard.press(key);
    assert.equal((await o.state()).tool, tool, key);
  }
  assert.deepEqual((await marks()).tool, ["arrow"]);
  await o.keyboard.press("s");
  assert.equal((await o.state()).sizeIdx, 2);
  await o.keyboard.press("s");
  assert.equal((await o.state()).sizeIdx, 0);
  await o.keyboard.press("2");
  assert.deepEqual((await marks()).size, ["1"]);

  await o.keyboard.press("r");
  await o.drag([
    [150, 150],
    [200, 200],
  ]);
  await o.drag([
    [250, 150],
    [300, 200],
  ]);
  assert.deepEqual(await marks(), { tool: ["rect"], size: ["1"], undo: false, redo: true });
  await o.keyboard.press("Control+z");
  await o.keyboard.press("Control+z");
  assert.deepEqual(await marks(), { tool: ["rect"], size: ["1"], undo: true, redo: false });
  await o.keyboard.press("Control+Shift+z");
  let screen = await o.screen();
  assert.ok(isRed(screen.at(150, 175)) && !isRed(screen.at(250, 175)), "the first box is back");
  await o.keyboard.press("Control+y");
  screen = await o.screen();
  assert.ok(isRed(screen.at(150, 175)) && isRed(screen.at(250, 175)), "and then the second");
  await o.page.click("#undo");
  await o.page.click("#redo");
  await o.page.click("#undo");
  const s = await o.state();
  assert.deepEqual([s.canUndo, s.canRedo], [true, true]);
  screen = await o.screen();
  assert.ok(isRed(screen.at(150, 175)) && !isRed(screen.at(250, 175)), "one box left, one to redo");
  assert.equal(s.phase, "selected", "toolbar clicks never reach the page's press handler");
});

test("at 150 % the selection and the magnifier take the pixel under the pointer", async () => {
  // A 1920 x 1080 monitor shown as 1280 x 720 CSS pixels; the pointer stands on physical pixels.
  const big = await openOverlay(env, { vw: 1280, vh: 720, w: 1920, h: 1080 });
  try {
    for (const [x, y] of [
      [1450, 820],
      [601, 401],
      [0, 0],
      [1919, 1079],
    ]) {
      await big.move(x, y);
      assert.equal(await big.text("loupe-pos"), `${x}, ${y}`, `magnifier at ${x}, ${y}`);
    }
    await big.drag([
      [600, 400],
      [1000, 700],
      [1501, 1003],
    ]);
    assert.deepEqual((await big.state()).sel, { x: 600, y: 400, w: 901, h: 603 });
    await big.resetPage();
    await big.drag([
      [0, 0],
      [960, 540],
      [1919, 1079],
    ]);
    assert.deepEqual(
      (await big.state()).sel,
      { x: 0, y: 0, w: 1920, h: 1080 },
      "corner to corner is the whole monitor",
    );
  } finally {
    await big.close();
    env.servers.setImage("glim/frozen", bmpOf(1280, 720)); // the shared page's image again
  }
});

test("with whole CSS pixels, as WebKitGTK gives them, the position the native side told is taken", async () => {
  // 1920 x 1080 at 1.5: the engine hands the page floor(physical / 1.5), so 400 arrives as 266,
  // which is 399. The native side tells the physical position just before each event.
  const big = await openOverlay(env, { vw: 1280, vh: 720, w: 1920, h: 1080 });
  const tell = (kind, x, y) => big.page.evaluate((m) => window.__fake.emit("pointer-pixels", m), { kind, x, y });
  const whole = (v) => Math.floor(v / 1.5);
  const moveTo = async (x, y, told = [[x, y]]) => {
    for (const [tx, ty] of told) await tell("move", tx, ty);
    await big.mouse.move(whole(x), whole(y));
    await big.frame();
  };
  try {
    const cases = [
      { name: "told", at: [1450, 820], read: "1450, 820" },
      {
        name: "a later move told before this event",
        at: [1450, 820],
        told: [
          [1450, 820],
          [1452, 822],
        ],
        read: "1450, 820",
      },
      { name: "a told position elsewhere", at: [600, 400], told: [[100, 100]], read: "600, 399" },
      { name: "nothing told", at: [1501, 1003], told: [], read: "1500, 1002" },
    ];
    for (const c of cases) {
      await moveTo(...c.at, c.told);
      assert.equal(await big.text("loupe-pos"), c.read, c.name);
    }
    // On Wayland at 1.5 GTK draws at 2: the told whole pixels are twice the logical position,
    // not the image's, and the unrounded logical position told with them gives the pixel.
    await big.page.evaluate((m) => window.__fake.emit("pointer-pixels", m), {
      kind: "move",
      x: 1733,
      y: 933,
      cx: 1300 / 1.5,
      cy: 700 / 1.5,
    });
    await big.mouse.move(whole(1300), whole(700));
    await big.frame();
    assert.equal(await big.text("loupe-pos"), "1300, 700", "told at a whole scale of 2");
    await moveTo(600, 400);
    await tell("down", 600, 400);
    await big.mouse.down();
    await moveTo(1000, 700);
    await moveTo(1501, 1003);
    await tell("up", 1501, 1003);
    await big.mouse.up();
    assert.deepEqual((await big.state()).sel, { x: 600, y: 400, w: 901, h: 603 });
    // A new capture forgets what was told: a later press takes the event's own position.
    await big.resetPage();
    await big.mouse.move(whole(600), whole(400));
    await big.mouse.down();
    await big.mouse.move(whole(900), whole(700));
    await big.mouse.up();
    assert.deepEqual((await big.state()).sel, { x: 600, y: 399, w: 300, h: 300 });
  } finally {
    await big.close();
    env.servers.setImage("glim/frozen", bmpOf(1280, 720)); // the shared page's image again
  }
});

test("a drag or a handle that ends on the last column or row takes it in", async () => {
  const cases = [
    {
      drag: [
        [1200, 600],
        [1279, 719],
      ],
      sel: { x: 1200, y: 600, w: 80, h: 120 },
    },
    {
      drag: [
        [1200, 600],
        [1278, 718],
      ],
      sel: { x: 1200, y: 600, w: 78, h: 118 },
    },
    {
      drag: [
        [1279, 719],
        [1200, 600],
      ],
      sel: { x: 1200, y: 600, w: 79, h: 119 },
    },
    {
      drag: [
        [0, 0],
        [1279, 300],
      ],
      sel: { x: 0, y: 0, w: 1280, h: 300 },
    },
  ];
  for (const c of cases) {
    await o.resetPage();
    await o.drag(c.drag);
    assert.deepEqual((await o.state()).sel, c.sel, JSON.stringify(c.drag));
  }
  // The bottom-right handle dragged onto the last pixel.
  await o.resetPage();
  await o.select(1000, 500, 100, 100);
  await o.drag([
    [1100, 600],
    [1279, 719],
  ]);
  assert.deepEqual((await o.state()).sel, { x: 1000, y: 500, w: 280, h: 220 });
});

test("a key that comes before the release of the drag acts on the finished area", async () => {
  // The engine queues pointer and key events apart: Enter typed right after letting go can be
  // handled before the release. It must wait for the release, not be lost.
  for (const [key, command] of [
    ["Enter", "copy_image"],
    ["Control+s", "save_image"],
  ]) {
    await o.resetPage();
    await o.script(command, [{ hide: false, value: null }]);
    const before = await o.count(command);
    await o.move(300, 200);
    await o.mouse.down();
    await o.move(420, 290);
    await o.keyboard.press(key);
    assert.equal(await o.count(command), before, `${key} waits for the release`);
    await o.mouse.up();
    await o.page.waitForFunction(
      ([c, n]) => window.__fake.commands().filter((x) => x === c).length > n,
      [command, before],
    );
    const png = await o.lastPng(command);
    assert.deepEqual([png.width, png.height], [120, 90], `${key} exports the finished area`);
  }
});

test("a key typed after a drag but handed over before the drag's events waits for them", async () => {
  // The engine hands keys over at once but pointer events one by one, so a quick Enter can
  // reach the page before the press it followed. Its time stamp tells it apart from a key
  // typed before the drag, which does nothing.
  // A press whose release went to another window (the Enter that hid the overlay last time)
  // comes marked as a repeat.
  const deliver = (keyFirst) =>
    o.page.evaluate((early) => {
      const key = () => new KeyboardEvent("keydown", { key: "Enter", repeat: true, bubbles: true, cancelable: true });
      // Stamps are coarse: each event is made once the clock has moved on.
      const later = (stamp) => {
        while (performance.now() <= stamp + 1);
      };
      const before = early ? key() : null;
      if (before) later(before.timeStamp);
      const at = (type, x, y) =>
        new PointerEvent(type, {
          clientX: x,
          clientY: y,
          button: 0,
          buttons: type === "pointerup" ? 0 : 1,
          pointerId: 1,
          pointerType: "mouse",
          bubbles: true,
        });
      const drag = [at("pointerdown", 300, 200), at("pointermove", 420, 290), at("pointerup", 420, 290)];
      later(drag[2].timeStamp);
      const after = early ? null : key();
      for (const e of [before || after, ...drag]) window.dispatchEvent(e);
    }, keyFirst);
  await o.resetPage();
  await o.script("copy_image", [{ hide: false, value: null }]);
  const copies = await o.count("copy_image");
  await deliver(false);
  await o.page.waitForFunction((n) => window.__fake.commands().filter((x) => x === "copy_image").length > n, copies);
  const png = await o.lastPng("copy_image");
  assert.deepEqual([png.width, png.height], [120, 90]);

  await o.resetPage();
  await deliver(true);
  const s = await o.state();
  assert.equal(s.phase, "selected");
  assert.equal(await o.count("copy_image"), copies + 1, "Enter typed before the drag copies nothing");
});
