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
  assert.deepEqual((await o.state()).textAt, { x, y });
  assert.equal(await o.page.evaluate(() => document.activeElement.id), "text-input");
}

const boxStyle = () => o.page.evaluate(() => {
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
  assert.deepEqual(s.objects, [{ type: "text", x: 200, y: 200, text: "  hello", color: "#ef4444", font: 22 }]);
  assert.equal(s.tool, "text", "letters typed in the box never reach the page's keys");
  assert.equal(s.textAt, null);
  assert.equal(await o.visible("text-input"), false);
});

test("an empty or blank box leaves nothing, and Escape in the box only cancels it", async () => {
  const copies = await o.count("copy_image");
  for (const typed of ["", "   ", " \t \n"]) {
    await openBoxAt(200, 200);
    await o.page.fill("#text-input", typed);
    await o.keyboard.press("Enter");
    assert.deepEqual((await o.state()).objects, [], JSON.stringify(typed));
  }
  await openBoxAt(200, 200);
  await o.keyboard.type("gone");
  await o.keyboard.press("Escape");
  const s = await o.state();
  assert.deepEqual(s.objects, []);
  assert.equal(s.textAt, null);
  assert.equal(s.phase, "selected");
  assert.equal(await o.count("copy_image"), copies);
  assert.equal(await o.count("close_overlay"), 0);
  await o.keyboard.press("Escape");
  assert.equal(await o.count("close_overlay"), 1);
});

test("the box sits at the press, starts small and grows with its text and size", async () => {
  await openBoxAt(240, 180);
  assert.deepEqual(await boxStyle(), { left: "240px", top: "180px", width: "60px", height: "28.6px", fontSize: "22px", color: "rgb(239, 68, 68)" });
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
  const [obj] = (await o.state()).objects;
  assert.deepEqual(obj, { type: "text", x: 240, y: 180, text: "abcdefghij\nxy", color: "#22c55e", font: 32 });
  await o.page.click('[data-size="1"]');
  await o.page.click('[data-color="#ef4444"]');
});

test("a press elsewhere or a tool change commits the box and does nothing else", async () => {
  await openBoxAt(200, 200);
  await o.keyboard.type("first");
  await o.click(400, 300);
  let s = await o.state();
  assert.deepEqual(s.objects.map((x) => x.text), ["first"]);
  assert.equal(s.textAt, null, "the press that commits opens no new box");

  await o.click(400, 300);
  await o.keyboard.type("second");
  await o.page.click('[data-tool="rect"]');
  s = await o.state();
  assert.deepEqual(s.objects.map((x) => x.text), ["first", "second"]);
  assert.equal(s.tool, "rect");
  assert.equal(s.redoStack.length, 0);
});

test("Enter in the box commits without copying; the next Enter copies", async () => {
  await openBoxAt(200, 200);
  await o.keyboard.type("note");
  await o.keyboard.press("Enter");
  assert.equal((await o.state()).objects.length, 1);
  assert.equal(await o.count("copy_image"), 0);
  await o.keyboard.press("Enter");
  await o.page.waitForFunction(() => window.__fake.commands().includes("copy_image"));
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
