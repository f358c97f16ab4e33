// SPDX-License-Identifier: MIT
// The drawing tools: which objects they leave and what those paint in the export.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");
const { gradient } = require("./images");

// Flat grey above y = 240 (colours are easy to judge there), the gradient below
// (shifts and pixelation show there). 1152 x 720 keeps blur cells exactly 12 wide.
function greyOverGradient(x, y) {
  return y < 240 ? [128, 128, 128] : gradient(x, y);
}

const SEL = { x: 0, y: 0, w: 1152, h: 720 };
let env;
let o;
before(async () => {
  env = await startEnv();
  o = await openOverlay(env, { vw: 1152, vh: 720, pixel: greyOverGradient });
});
after(() => env.close());

async function fresh(toolKey) {
  await o.resetPage();
  await o.drag([
    [0, 0],
    [600, 400],
    [1151, 719],
  ]);
  await o.keyboard.press("Alt+ArrowRight"); // out to the last column and row
  await o.keyboard.press("Alt+ArrowDown");
  assert.deepEqual((await o.state()).sel, SEL);
  // Colour and size outlive a capture; start every case from the defaults.
  await o.page.click('[data-color="#ef4444"]');
  await o.keyboard.press("2");
  if (toolKey) await o.keyboard.press(toolKey);
}

// Painted pixels left on the draft layer, which holds only the object being drawn.
const draftInk = () =>
  o.page.evaluate(() => {
    const c = document.getElementById("draft");
    return c
      .getContext("2d")
      .getImageData(0, 0, c.width, c.height)
      .data.filter((v, i) => i % 4 === 3 && v > 0).length;
  });

const original = (x, y) => [...greyOverGradient(x, y), 255];
function changed(png, x0, y0, x1, y1) {
  const out = [];
  for (let y = y0; y <= y1; y++)
    for (let x = x0; x <= x1; x++) {
      if (png.at(x, y).some((v, i) => v !== original(x, y)[i])) out.push([x, y]);
    }
  return out;
}
function pixelsIn(png, cx, cy, r) {
  const out = [];
  for (let y = cy - r; y <= cy + r; y++)
    for (let x = cx - r; x <= cx + r; x++) {
      if ((x - cx) ** 2 + (y - cy) ** 2 <= r * r) out.push(png.at(x, y));
    }
  return out;
}

test("each drawing tool keeps a draft only past its minimum", async () => {
  const cases = [
    { key: "p", drag: [[100, 100]], kept: false },
    {
      key: "p",
      drag: [
        [100, 100],
        [110, 104],
      ],
      kept: true,
    },
    { key: "h", drag: [[100, 100]], kept: false },
    {
      key: "h",
      drag: [
        [100, 100],
        [101, 100],
      ],
      kept: true,
    },
    ...["l", "a", "r", "e", "b"].flatMap((key) => [
      {
        key,
        drag: [
          [100, 100],
          [102, 102],
        ],
        kept: false,
      },
      {
        key,
        drag: [
          [100, 100],
          [103, 100],
        ],
        kept: true,
      },
    ]),
    { key: "n", drag: [[100, 100]], kept: true },
  ];
  await fresh();
  for (const c of cases) {
    const what = `tool ${c.key} dragged along ${JSON.stringify(c.drag)}`;
    await o.resetPage();
    await o.drag([
      [0, 0],
      [1151, 719],
    ]);
    await o.keyboard.press(c.key);
    if (c.drag.length === 1) await o.click(...c.drag[0]);
    else await o.drag(c.drag);
    assert.equal((await o.state()).canUndo, c.kept, what);
    assert.equal(await draftInk(), 0, `${what}: no draft left on screen`);
    // A blur over flat grey changes nothing to see.
    if (c.kept && c.key !== "b") assert.ok(changed(await o.peekPng(), 90, 90, 120, 110).length > 0, `${what}: painted`);
  }
});

test("Shift turns lines and arrows to the nearest 45 degrees, not boxes", async () => {
  const cases = [
    { key: "l", to: [187, 250], angle: -45 },
    { key: "a", to: [194, 266], angle: 0 },
    { key: "l", to: [120, 390], angle: 90 },
  ];
  const touched = (png, x, y) => changed(png, x - 1, y - 1, x + 1, y + 1).length > 0;
  for (const c of cases) {
    await fresh(c.key);
    await o.drag([[100, 300], [140, 290], c.to], { shift: true });
    const len = Math.hypot(c.to[0] - 100, c.to[1] - 300);
    const a = (c.angle * Math.PI) / 180;
    const end = [Math.round(100 + Math.cos(a) * (len - 2)), Math.round(300 + Math.sin(a) * (len - 2))];
    const png = await o.copyPng();
    assert.ok(touched(png, ...end), `${JSON.stringify(c)} reaches ${end}`);
    assert.ok(!touched(png, ...c.to), `${JSON.stringify(c)} leaves the pointer's own end`);
  }
  await fresh("r");
  await o.drag(
    [
      [100, 300],
      [187, 250],
    ],
    { shift: true },
  );
  const png = await o.copyPng();
  assert.ok(touched(png, 187, 275) && touched(png, 143, 250), "the box keeps the dragged corners");
  assert.ok(!touched(png, 187, 220), "and is not made square");
});

test("a zero-width blur paints nothing while a zero-width box paints a line", async () => {
  await fresh("b");
  await o.drag([
    [300, 300],
    [300, 305],
    [300, 310],
  ]);
  assert.equal((await o.state()).canUndo, true, "the blur is kept");
  await o.keyboard.press("r");
  await o.drag([
    [500, 300],
    [500, 310],
  ]);
  const png = await o.copyPng();
  assert.deepEqual(changed(png, 280, 280, 320, 330), [], "the blur leaves the image as it was");
  const line = changed(png, 480, 280, 520, 330);
  assert.ok(line.length > 20, "the box is drawn as a line");
  assert.ok(
    line.every(([x]) => Math.abs(x - 500) <= 3),
    "and only along the stroke",
  );
});

test("a blur shows 12-pixel blocks on the image's grid over earlier annotations", async () => {
  await fresh("p");
  await o.drag([
    [20, 300],
    [60, 320],
    [100, 310],
  ]);
  await o.keyboard.press("b");
  await o.drag([
    [30, 270],
    [60, 300],
    [90, 330],
  ]);
  await o.keyboard.press("r");
  await o.drag([
    [70, 310],
    [120, 360],
  ]);
  const png = await o.copyPng();
  const same = (a, b) => assert.deepEqual(png.at(...a), png.at(...b), `${a} and ${b} share a block`);
  // Cells start at multiples of 12 from the image corner: 24..35 is cut by the blur's edge at 30.
  same([30, 276], [35, 287]);
  same([36, 288], [47, 299]);
  same([48, 312], [59, 323]);
  assert.notDeepEqual(png.at(35, 280), png.at(36, 280));
  assert.notDeepEqual(png.at(40, 287), png.at(40, 288));
  assert.deepEqual(png.at(29, 280), original(29, 280), "outside the blur the image is untouched");
  // The pen stroke under the blur is gone; the later box paints over it.
  const redInside = pixelsIn(png, 45, 305, 6).filter(([r, g, b]) => r > 200 && g < 100 && b < 100);
  assert.equal(redInside.length, 0);
  assert.deepEqual(png.at(70, 320).slice(0, 3), [239, 68, 68]);
});

test("steps are numbered from the steps present and take white or dark numbers", async () => {
  await fresh("l");
  await o.drag([
    [100, 200],
    [300, 200],
  ]); // other objects do not count
  await o.keyboard.press("n");
  for (const x of [100, 160, 220]) await o.click(x, 100);
  const three = await o.peekPng();
  await o.keyboard.press("Control+z");
  await o.keyboard.press("Control+z");
  await o.click(280, 100);
  const after = await o.peekPng();
  const crop = (png, cx) =>
    Array.from({ length: 41 * 41 }, (_, i) => png.at(cx - 20 + (i % 41), 80 + Math.floor(i / 41)).join());
  assert.deepEqual(crop(after, 280), crop(three, 160), "the new step shows 2, as the second step did");
  assert.notDeepEqual(crop(three, 220), crop(three, 160));
  assert.equal((await o.state()).canRedo, false);

  await o.page.click('[data-color="#ffffff"]');
  await o.click(400, 100);
  await o.page.click('[data-color="#2563eb"]');
  await o.click(460, 100);
  const png = await o.copyPng();
  const dark = (p) => Math.max(...p.slice(0, 3)) < 60;
  const white = (p) => Math.min(...p.slice(0, 3)) > 230;
  const whiteStep = pixelsIn(png, 400, 100, 9);
  const blueStep = pixelsIn(png, 460, 100, 9);
  assert.ok(whiteStep.some(dark), "a white step has a near-black number");
  assert.ok(!blueStep.some(dark));
  assert.ok(blueStep.some(white), "a blue step has a white number");
  assert.deepEqual(png.at(460, 100 - 16).slice(0, 3), [37, 99, 235], "filled circle of radius 18");
  assert.deepEqual(png.at(460, 100 - 30), original(460, 70), "nothing beyond the circle");
});

test("text outlines are dark under white text and light under coloured text", async () => {
  await fresh("t");
  await o.page.click('[data-color="#ffffff"]');
  await o.click(100, 100);
  await o.keyboard.type("HM");
  await o.keyboard.press("Enter");
  await o.page.click('[data-color="#22c55e"]');
  await o.click(300, 100);
  await o.keyboard.type("HM");
  await o.keyboard.press("Enter");
  const png = await o.copyPng();
  const area = (x0) => {
    const out = [];
    for (let y = 95; y < 135; y++) for (let x = x0 - 5; x < x0 + 50; x++) out.push(png.at(x, y));
    return out;
  };
  const white = area(100),
    green = area(300);
  const darkOutline = (p) => Math.max(...p.slice(0, 3)) < 80;
  const lightOutline = (p) => Math.min(...p.slice(0, 3)) > 215;
  assert.ok(white.some(darkOutline) && white.some(lightOutline), "white letters on a dark outline");
  assert.ok(!green.some(darkOutline) && green.some(lightOutline), "green letters on a light outline");
  assert.ok(
    green.some(([r, g, b]) => g > 180 && r < 60 && b < 120),
    "green letters",
  );
});

test("a white highlighter leaves the image as it was; a near-black one darkens it", async () => {
  await fresh("h");
  await o.page.click('[data-color="#ffffff"]');
  await o.drag([
    [100, 400],
    [200, 410],
    [300, 420],
  ]);
  await o.page.click('[data-color="#111827"]');
  await o.drag([
    [100, 500],
    [200, 500],
    [300, 500],
  ]);
  assert.equal(await o.objectCount(), 2);
  const png = await o.copyPng();
  assert.deepEqual(changed(png, 90, 380, 310, 440), [], "white multiplies to no change");
  for (const x of [150, 200, 250]) {
    const got = png.at(x, 500),
      was = original(x, 500);
    for (let i = 0; i < 3; i++) assert.ok(got[i] <= was[i] * 0.7 + 1, `channel ${i} at ${x}: ${got[i]} from ${was[i]}`);
  }
  // 4.5 times the width of 4: the band is 18 pixels high.
  assert.notDeepEqual(png.at(200, 508), original(200, 508));
  assert.deepEqual(png.at(200, 511), original(200, 511));
});

test("an arrow shorter than its head still gets a full-size head", async () => {
  // Medium: the head is 3.2 w = 12.8 long; thin: at least 12 k = 12.
  for (const [size, y] of [
    ["2", 100],
    ["1", 200],
  ]) {
    await fresh("a");
    await o.keyboard.press(size);
    await o.drag([
      [600, y],
      [606, y],
    ]);
    const png = await o.copyPng();
    const red = (p) => p[0] > 200 && p[1] < 110 && p[2] < 110;
    assert.ok(
      red(png.at(597, y)) && red(png.at(597, y + 2)) && red(png.at(597, y - 2)),
      `size ${size}: head reaches 9 px back`,
    );
    assert.ok(!red(png.at(592, y)), `size ${size}: and ends 11 to 12 px back`);
    assert.ok(!red(png.at(607, y)), `size ${size}: nothing past the tip`);
  }
});

test("width, colour and step size follow the size and colour chosen", async () => {
  await fresh("3");
  await o.page.click('[data-color="#f59e0b"]');
  await o.keyboard.press("l");
  await o.drag([
    [100, 100],
    [200, 100],
  ]);
  await o.page.click('[data-size="0"]');
  await o.keyboard.press("n");
  await o.click(300, 100);
  const png = await o.copyPng();
  assert.deepEqual(png.at(150, 102).slice(0, 3), [245, 158, 11]);
  assert.deepEqual(png.at(150, 105), original(150, 105));
  assert.deepEqual(png.at(300, 100 - 12).slice(0, 3), [245, 158, 11], "step radius 14");
  assert.deepEqual(png.at(300, 100 - 17), original(300, 83));
});

const RED = [239, 68, 68];
// 35 % of the colour over the grey, as the engine rounds it.
const tinted = (c) => c.map((v) => Math.round(128 * 0.65 + v * 0.35));
const near = (got, want, d = 2) => want.every((v, i) => Math.abs(got[i] - v) <= d);

test("an ellipse fills its dragged box's inside; Shift makes it a circle either way", async () => {
  await fresh("e");
  await o.drag([
    [100, 50],
    [200, 100],
    [300, 150],
  ]); // centre (200, 100), radii 100 and 50
  await o.drag(
    [
      [400, 50],
      [450, 70],
      [500, 90],
    ],
    { shift: true },
  ); // to a 100 x 100 box
  await o.drag(
    [
      [800, 150],
      [760, 140],
      [750, 140],
    ],
    { shift: true },
  ); // up and left: (750, 100)..(800, 150)
  const png = await o.copyPng();
  const red = (x, y) => near(png.at(x, y), RED, 1);
  for (const [x, y] of [
    [300, 100],
    [100, 100],
    [200, 50],
    [200, 150],
    [271, 135],
  ])
    assert.ok(red(x, y), `ellipse through ${x}, ${y}`);
  assert.deepEqual(png.at(200, 100), original(200, 100), "not filled");
  assert.deepEqual(png.at(106, 56), original(106, 56), "the box's corner stays clear");
  for (const [x, y] of [
    [450, 150],
    [500, 100],
    [400, 100],
    [450, 50],
  ])
    assert.ok(red(x, y), `circle through ${x}, ${y}`);
  assert.deepEqual(png.at(450, 90), original(450, 90), "not the ellipse of the dragged box");
  for (const [x, y] of [
    [775, 100],
    [750, 125],
    [800, 125],
    [775, 150],
  ])
    assert.ok(red(x, y), `circle up-left through ${x}, ${y}`);
});

test("the fill toggle fills boxes and ellipses at 35 % under a full outline, and nothing else", async () => {
  await fresh("r");
  await o.keyboard.press("f");
  assert.equal(await o.page.getAttribute("#fill", "aria-pressed"), "true");
  await o.drag([
    [100, 30],
    [200, 80],
  ]);
  await o.keyboard.press("e");
  await o.drag([
    [300, 30],
    [400, 130],
  ]);
  await o.keyboard.press("l");
  await o.drag([
    [500, 50],
    [600, 150],
  ]);
  await o.page.click("#fill"); // off again, by the button
  await o.keyboard.press("r");
  await o.drag([
    [700, 30],
    [800, 80],
  ]);
  const png = await o.copyPng();
  assert.ok(near(png.at(150, 55), tinted(RED)), `box inside ${png.at(150, 55)}`);
  assert.ok(near(png.at(100, 55), RED, 1), "box outline at full strength");
  assert.ok(near(png.at(350, 80), tinted(RED)), `ellipse inside ${png.at(350, 80)}`);
  assert.deepEqual(png.at(305, 35), original(305, 35), "outside the ellipse, inside its box");
  assert.deepEqual(png.at(580, 60), original(580, 60), "a line closes nothing to fill");
  assert.deepEqual(png.at(750, 55), original(750, 55), "toggled off: an outline only");
  assert.equal(await o.page.getAttribute("#fill", "aria-pressed"), "false");
});
