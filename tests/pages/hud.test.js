// SPDX-License-Identifier: MIT
// The scrolling capture's status pill: its first text, the poll every 250 ms and what an
// answer changes.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openPage } = require("./harness");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

const FIRST = "Auto-scrolling\u2026 press Esc to stop";
const MANUAL = "Couldn't scroll this window. Scroll it yourself, then press Esc";

const shown = (page) => page.evaluate(() => document.getElementById("t").textContent);
const polls = (page) => page.evaluate(() => window.__fake.commands().filter((c) => c === "hud_text").length);

test("the pill starts with the auto-scroll text and polls every 250 ms, answers or not", async () => {
  const page = await openPage(env, "hud.html", {
    vw: 470,
    vh: 50,
    clock: true,
    // An empty answer and a failing call leave the text; the call after them still counts.
    answers: [["hud_text", [{ value: "" }, { error: "no state" }, { value: "" }, { value: MANUAL }, { value: "" }]]],
  });
  assert.equal(await page.title(), "Glimra");
  assert.equal(await shown(page), FIRST);
  assert.equal(await polls(page), 0, "no call before the first tick");
  const steps = [
    // [ms to run, polls so far, text shown]
    [249, 0, FIRST],
    [1, 1, FIRST], // "" keeps the text
    [250, 2, FIRST], // the error is ignored
    [250, 3, FIRST],
    [250, 4, MANUAL], // shown on the poll that brought it
    [250, 5, MANUAL], // "" again: the last text stays
    [250, 6, MANUAL], // unscripted answers (null) change nothing either
  ];
  for (const [ms, n, text] of steps) {
    await page.clock.runFor(ms);
    assert.equal(await polls(page), n);
    assert.equal(await shown(page), text, `after ${n} polls`);
  }
  await page.context().close();
});

test("a new text shows as soon as the answer that carries it arrives", async () => {
  // Real timers: the held answer stands for a slow call; nothing else may be needed to show it.
  const page = await openPage(env, "hud.html", {
    vw: 470,
    vh: 50,
    answers: [["hud_text", [{ hold: true, value: "Scroll a little slower\u2026 press Esc when done" }]]],
  });
  await page.waitForFunction(() => window.__fake.held() === 1);
  assert.equal(await shown(page), FIRST);
  const after = await page.evaluate(async () => {
    window.__fake.release();
    await new Promise((r) => setTimeout(r, 0));
    return document.getElementById("t").textContent;
  });
  assert.equal(after, "Scroll a little slower\u2026 press Esc when done");
  await page.context().close();
});

test("a text too wide for the pill is set smaller, whole, rather than cut", async () => {
  // A narrow pill stands for a wider system font: the manual text must still end in "Esc".
  // "Done" waits until the long text has been looked at.
  const page = await openPage(env, "hud.html", {
    vw: 400,
    vh: 50,
    answers: [["hud_text", [{ value: MANUAL }, { value: "Done", hold: true }]]],
  });
  await page.waitForFunction((m) => document.getElementById("t").textContent === m, MANUAL);
  // Whole on one line, in a size no smaller than the floor.
  await page.waitForFunction(() => {
    const t = document.getElementById("t");
    return t.scrollWidth <= t.clientWidth;
  });
  const size = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById("t")).fontSize));
  assert.ok(size <= 14 && size >= 10, `font ${size}px`);
  // A short text goes back to the full size.
  await page.waitForFunction(() => window.__fake.held() > 0);
  await page.evaluate(() => window.__fake.release());
  await page.waitForFunction(() => document.getElementById("t").textContent === "Done");
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("t")).fontSize), "14px");
  await page.context().close();
});

test("the pill fills the bar the window is cut to and keeps one line", async () => {
  const page = await openPage(env, "hud.html", {
    vw: 470,
    vh: 50,
    answers: [["hud_text", [{ value: "x ".repeat(200) }]]],
  });
  await page.waitForFunction(() => document.getElementById("t").textContent.startsWith("x x"));
  const box = await page.evaluate(() => {
    const pill = document.querySelector(".pill").getBoundingClientRect();
    const dot = document.querySelector(".dot").getBoundingClientRect();
    const s = getComputedStyle(document.body);
    return {
      pill: [pill.x, pill.y, pill.width, pill.height],
      dot: [dot.width, dot.height],
      bg: s.backgroundColor,
      overflowX: document.documentElement.scrollWidth > innerWidth,
      lines: Math.round(document.getElementById("t").getBoundingClientRect().height / 14),
    };
  });
  assert.deepEqual(box.pill, [0, 5, 470, 40]);
  assert.deepEqual(box.dot, [10, 10]);
  assert.equal(box.bg, "rgba(0, 0, 0, 0)", "transparent around the pill");
  assert.equal(box.overflowX, false);
  assert.equal(box.lines, 1);
  await page.context().close();
});
