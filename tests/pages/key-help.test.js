// SPDX-License-Identifier: MIT
// The key help panel, made from the key table, and the hint to it on the first capture ever.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

// The panel as shown: one [keys, what they do] pair per row.
const panelRows = (o) =>
  o.page.evaluate(() =>
    [...document.querySelectorAll("#keys-help .row")].map((row) => [
      [...row.querySelectorAll("kbd")].map((k) => k.textContent),
      row.querySelector(".does").textContent,
    ]),
  );

test("? and F1 show the key help in every phase; Escape and a click only close it", async () => {
  const o = await openOverlay(env);
  const steps = [
    { press: "?", shown: true },
    { press: "?", shown: false },
    { press: "F1", shown: true },
    { press: "Escape", shown: false },
  ];
  for (const phase of ["idle", "selected"]) {
    if (phase === "selected") await o.select(100, 100, 300, 200);
    for (const s of steps) {
      await o.keyboard.press(s.press);
      assert.equal(await o.visible("keys-help"), s.shown, `${phase}: after ${s.press}`);
    }
  }
  assert.equal(await o.count("close_overlay"), 0, "Escape closed the panel, not the overlay");
  await o.keyboard.press("F1");
  await o.click(700, 600);
  assert.equal(await o.visible("keys-help"), false);
  assert.deepEqual((await o.state()).sel, { x: 100, y: 100, w: 300, h: 200 }, "the click did nothing else");
  await o.keyboard.press("Escape");
  assert.equal(await o.count("close_overlay"), 1);
  await o.close();
});

test("the key help lists every row of the key table, and every key the tips name", async () => {
  const o = await openOverlay(env);
  await o.keyboard.press("?");
  const rows = await panelRows(o);
  const table = await o.page.evaluate(async () => (await import("./overlay/keys.js")).helpLines());
  assert.deepEqual(rows, table);
  const listed = new Set(rows.flatMap(([keys]) => keys));
  const tips = await o.page.evaluate(() =>
    [...document.querySelectorAll("#toolbar [data-tip], #actions [data-tip]")]
      .map((b) => b.dataset.tip)
      .filter((t) => t.includes(" \u00b7 ")),
  );
  for (const tip of tips) {
    for (const key of tip.split(" \u00b7 ")[1].split(" or "))
      assert.ok(listed.has(key), `"${tip}": ${key} is in the help`);
  }
  // A tool's row names the tool its letter picks.
  await o.keyboard.press("?");
  await o.select(100, 100, 300, 200);
  const names = await o.page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll("[data-tool]")].map((b) => [b.dataset.tool, b.getAttribute("aria-label")]),
    ),
  );
  const toolRows = rows.filter(([keys, does]) => keys.length === 1 && Object.values(names).includes(does));
  assert.equal(toolRows.length, Object.keys(names).length, "one row per tool");
  for (const [[key], does] of toolRows) {
    await o.keyboard.press(key.toLowerCase());
    assert.equal(names[(await o.state()).tool], does, `${key} picks ${does}`);
  }
  await o.close();
});

test("the first capture ever shows the key hint for a few seconds, later captures never", async () => {
  const o = await openOverlay(env, { answers: [["overlay_ready", [{ value: { keyHint: true } }]]] });
  assert.equal(await o.visible("key-hint"), true);
  assert.equal(await o.text("key-hint"), "Press ? for keys");
  const [hint, keyHint] = [await o.box("hint"), await o.box("key-hint")];
  assert.ok(keyHint.y >= hint.y + hint.h, "under the selection hint, not over it");
  await o.page.waitForFunction(() => document.getElementById("key-hint").hidden, null, { timeout: 10000 });
  await o.resetPage();
  assert.equal(await o.visible("key-hint"), false);

  // Opening the help puts the hint away at once.
  const p = await openOverlay(env, { answers: [["overlay_ready", [{ value: { keyHint: true } }]]] });
  await p.keyboard.press("?");
  assert.equal(await p.visible("key-hint"), false);
  await o.close();
  await p.close();
});

for (const [label, vw, vh] of [
  ["1280 x 720 at 150 %", 853, 480],
  ["1280 x 720", 1280, 720],
]) {
  test(`the key help is wholly in view, ${label}`, async () => {
    const o = await openOverlay(env, { vw, vh, w: 1280, h: 720 });
    await o.keyboard.press("?");
    const fit = await o.page.evaluate(() => {
      const p = document.getElementById("keys-help");
      const r = p.getBoundingClientRect();
      const rows = [...p.querySelectorAll(".row")].map((row) => row.getBoundingClientRect());
      return {
        inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
        scrolls: p.scrollHeight > p.clientHeight,
        rowsIn: rows.every((q) => q.right <= r.right && q.bottom <= r.bottom),
      };
    });
    assert.deepEqual(fit, { inside: true, scrolls: false, rowsIn: true });
    await o.close();
  });
}
