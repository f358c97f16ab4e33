// SPDX-License-Identifier: MIT
// The scrolling capture's result window: the image and its size, the note, the zoom, copy and
// save with their toasts, and the keys that belong to the page.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openPage, bmpOf } = require("./harness");
const { flatGrey } = require("./images");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

const SCROLL = "glim/scroll";
const LOG = "Open the scroll log";

// Every test's page also records what the content security policy refused: nothing, checked
// when the page is closed through `done`.
async function openPreview(w, h, options = {}) {
  env.servers.setImage(SCROLL, bmpOf(w, h, flatGrey));
  const page = await openPage(env, "preview.html", options);
  const refused = [];
  page.on("console", (m) => {
    if (/Content Security Policy/i.test(m.text())) refused.push(m.text());
  });
  await waitMeta(page, w, h);
  page.done = async () => {
    assert.deepEqual(refused, []);
    await page.context().close();
  };
  return page;
}

const waitMeta = (page, w, h) =>
  page.waitForFunction((m) => document.getElementById("meta").textContent === m, `${w} \u00d7 ${h} px`);
const count = (page, command) => page.evaluate((c) => window.__fake.commands().filter((x) => x === c).length, command);
const noteState = (page) =>
  page.evaluate(() => {
    const n = document.getElementById("note");
    return {
      hidden: n.hidden,
      shown: getComputedStyle(n).display !== "none",
      text: n.textContent,
      elements: [...n.querySelectorAll("*")].map((e) => e.tagName),
    };
  });
const zoomState = (page) =>
  page.evaluate(() => {
    const z = document.getElementById("zoom");
    return [z.textContent, z.title, !document.getElementById("area").classList.contains("actual")];
  });
const reload = (page) => page.evaluate(() => window.__fake.emit("preview-reload", null));

test("a 1280 x 5400 result: title, meta with the multiplication sign, a fresh image each load", async () => {
  const page = await openPreview(1280, 5400);
  assert.equal(await page.title(), "Scrolling capture");
  assert.equal(await page.evaluate(() => document.querySelector("h1").textContent), "Scrolling capture");
  const src = await page.evaluate(() => document.getElementById("shot").src);
  assert.match(src, /\/glim\/scroll\?t=\d+$/);
  assert.equal(await page.evaluate(() => document.getElementById("shot").alt), "Scrolling capture result");
  // Fit: scaled down to the page's width, the height following.
  const fitted = await page.evaluate(() => {
    const r = document.getElementById("shot").getBoundingClientRect();
    return [r.width, Math.round(r.height)];
  });
  assert.deepEqual(fitted, [900 - 36, Math.round((864 * 5400) / 1280)]);
  // The header stays at the top while the image scrolls down.
  await page.evaluate(() => document.getElementById("area").scrollTo(0, 2000));
  assert.equal(
    await page.evaluate(() =>
      [document.getElementById("area").scrollTop, document.querySelector("header").getBoundingClientRect().top].join(),
    ),
    "2000,0",
  );

  env.servers.setImage(SCROLL, bmpOf(640, 300, flatGrey));
  await reload(page);
  await waitMeta(page, 640, 300);
  assert.notEqual(await page.evaluate(() => document.getElementById("shot").src), src);
  await page.done();
});

test("the note is plain text with the log link, and comes and goes across reloads with the zoom kept", async () => {
  const markup = '<b>Auto-scroll</b> didn\'t work <img src=x onerror="window.hit=1">';
  const page = await openPreview(320, 200, {
    answers: [["scroll_note", [{ value: markup }, { value: "" }, { value: "Second note" }, { error: "no state" }]]],
  });
  await page.waitForFunction(() => !document.getElementById("note").hidden);
  assert.deepEqual(await noteState(page), { hidden: false, shown: true, text: `${markup} ${LOG}`, elements: ["A"] });
  assert.equal(await page.evaluate(() => window.hit), undefined);
  assert.deepEqual(await zoomState(page), ["Fit", "Toggle fit width / actual size", true]);

  await page.click("#note a");
  await page.waitForFunction(() => window.__fake.commands().includes("open_scroll_log"));
  assert.equal(new URL(page.url()).hash, "", "the link does not navigate");

  await page.click("#zoom");
  assert.deepEqual(await zoomState(page), ["100%", "Toggle fit width / actual size", false]);
  // Each reload asks again: empty hides, a new note replaces, a failed call hides.
  const expected = [
    { hidden: true, shown: false, text: "", elements: [] },
    { hidden: false, shown: true, text: `Second note ${LOG}`, elements: ["A"] },
    { hidden: true, shown: false, text: "", elements: [] },
  ];
  for (const [i, want] of expected.entries()) {
    await reload(page);
    await page.waitForFunction((n) => window.__fake.commands().filter((c) => c === "scroll_note").length === n, i + 2);
    await page.waitForFunction((h) => document.getElementById("note").hidden === h, want.hidden);
    assert.deepEqual(await noteState(page), want, `reload ${i + 1}`);
    assert.deepEqual(await zoomState(page), ["100%", "Toggle fit width / actual size", false]);
  }
  await page.click("#zoom");
  assert.deepEqual(await zoomState(page), ["Fit", "Toggle fit width / actual size", true]);
  await page.done();
});

test("copy and save answer in the toast; a cancelled save shows none; each toast hides on its own time", async () => {
  const page = await openPreview(320, 200, {
    clock: true,
    answers: [
      ["copy_scroll_result", [{ value: null }, { error: "the clipboard is busy" }]],
      [
        "save_scroll_result",
        [{ value: "/home/u/Pictures/Glimra/x.png" }, { value: null }, { error: "No space left on device" }],
      ],
    ],
  });
  const toast = () =>
    page.evaluate(() => {
      const t = document.getElementById("toast");
      return t.hidden ? null : t.textContent;
    });
  const press = async (id, command) => {
    const n = await count(page, command);
    await page.click(id);
    await page.waitForFunction(([c, k]) => window.__fake.commands().filter((x) => x === c).length > k, [command, n]);
  };
  const cases = [
    ["#copy", "copy_scroll_result", "Copied to clipboard"],
    ["#copy", "copy_scroll_result", "Copy failed: the clipboard is busy"],
    ["#save", "save_scroll_result", "Saved"],
    ["#save", "save_scroll_result", null],
    ["#save", "save_scroll_result", "Save failed: No space left on device"],
  ];
  for (const [id, command, text] of cases) {
    await press(id, command);
    assert.equal(await toast(), text, `${command} -> ${text}`);
    await page.clock.runFor(1800);
    assert.equal(await toast(), null, "hidden 1800 ms later");
  }

  // A second toast 1000 ms after the first goes with the first one's timer.
  page.evaluate(() => window.__fake.script("copy_scroll_result", [{ value: null }, { error: "again" }]));
  await press("#copy", "copy_scroll_result");
  await page.clock.runFor(1000);
  await press("#copy", "copy_scroll_result");
  assert.equal(await toast(), "Copy failed: again");
  await page.clock.runFor(799);
  assert.equal(await toast(), "Copy failed: again");
  await page.clock.runFor(1);
  assert.equal(await toast(), null);
  await page.done();
});

test("Ctrl+C and Ctrl+S (and Meta) are the page's copy and save, never the browser's", async () => {
  const page = await openPreview(320, 200);
  await page.evaluate(() => {
    window.seen = { prevented: [], copyEvents: 0 };
    document.addEventListener("keydown", (e) => {
      if (e.key.length === 1) window.seen.prevented.push(e.defaultPrevented);
    });
    document.addEventListener("copy", () => {
      window.seen.copyEvents++;
    });
    // With text selected a plain Ctrl+C would copy it.
    getSelection().selectAllChildren(document.querySelector("h1"));
  });
  const keys = [
    ["Control+c", "copy_scroll_result"],
    ["Control+s", "save_scroll_result"],
    ["Meta+c", "copy_scroll_result"],
    ["Meta+s", "save_scroll_result"],
    ["Control+Shift+S", "save_scroll_result"],
  ];
  for (const [key, command] of keys) {
    const n = await count(page, command);
    await page.keyboard.press(key);
    await page.waitForFunction(
      ([c, k]) => window.__fake.commands().filter((x) => x === c).length === k + 1,
      [command, n],
    );
  }
  const seen = await page.evaluate(() => window.seen);
  assert.deepEqual(
    seen.prevented,
    keys.map(() => true),
  );
  assert.equal(seen.copyEvents, 0);
  // Other keys are left alone.
  await page.keyboard.press("Control+a");
  await page.keyboard.press("s");
  assert.deepEqual((await page.evaluate(() => window.seen.prevented)).slice(-2), [false, false]);
  assert.equal(await count(page, "save_scroll_result"), 3);
  await page.done();
});

test("Esc closes the preview; Esc with a modifier does not", async () => {
  const page = await openPreview(320, 200);
  for (const key of ["Shift+Escape", "Control+Escape", "Alt+Escape"]) await page.keyboard.press(key);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => window.__fake.commands().includes("close_preview"));
  assert.equal(await count(page, "close_preview"), 1);
  await page.done();
});

test("with fit off an image wider than the window scrolls sideways, the header staying put", async () => {
  const page = await openPreview(2400, 500, { vw: 900, vh: 600 });
  const layout = () =>
    page.evaluate((area = document.getElementById("area")) => ({
      img: document.getElementById("shot").getBoundingClientRect().width,
      wide: area.scrollWidth > area.clientWidth,
    }));
  assert.deepEqual(await layout(), { img: 864, wide: false });
  await page.click("#zoom");
  assert.deepEqual(await layout(), { img: 2400, wide: true });
  // Both edges can be reached, with the area's padding beside them.
  const at = (x) =>
    page.evaluate((to) => {
      const area = document.getElementById("area");
      area.scrollTo(to, 0);
      const img = document.getElementById("shot").getBoundingClientRect();
      return {
        x: area.scrollLeft,
        left: img.left,
        right: area.clientWidth - img.right,
        header: document.querySelector("header").getBoundingClientRect().left,
      };
    }, x);
  assert.deepEqual(await at(0), { x: 0, left: 18, right: 900 - 18 - 2400, header: 0 });
  const end = await at(99999);
  assert.ok(end.x > 1500, `scrolled to ${end.x}`);
  assert.deepEqual([end.right, end.header], [18, 0]);
  await page.done();
});
