// SPDX-License-Identifier: MIT
// The settings page: what the program has is shown, a shortcut is recorded by pressing it and
// checked before it is kept (a taken one is said and not kept), every other change is handed
// over at once, and on Wayland the compositor's line comes with a copy button.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openPage } = require("./harness");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

const defaults = {
  capture: "Print",
  "second-capture": "Alt+Shift+A",
  folder: "",
  "save-without-asking": false,
  "file-name-pattern": "Glimra %Y-%m-%d %H-%M-%S",
  "copy-after-save": false,
  "after-copy": true,
  "first-capture": true,
};
const state = (over = {}, extra = {}) => ({
  settings: { ...defaults, ...over },
  autostart: false,
  compositor: false,
  path: "/home/u/.config/glimra/settings.ini",
  taken: [],
  ...extra,
});

async function open(answers) {
  const page = await openPage(env, "settings.html", { answers });
  const refused = [];
  page.on("console", (m) => {
    if (/Content Security Policy/i.test(m.text())) refused.push(m.text());
  });
  await page.waitForFunction(() => document.getElementById("path").textContent !== "");
  page.done = async () => {
    assert.deepEqual(refused, []);
    await page.context().close();
  };
  return page;
}

const calls = (page, command) =>
  page.evaluate(
    (c) =>
      window.__fake
        .exportCalls()
        .filter((x) => x.command === c)
        .map((x) => x.args),
    command,
  );
const text = (page, id) => page.evaluate((i) => document.getElementById(i).textContent, id);

test("the page shows the settings it is given", async () => {
  const page = await open([
    [
      "get_settings",
      [
        {
          value: state({ "save-without-asking": true, folder: "~/Shots" }, { autostart: true, taken: ["Alt+Shift+A"] }),
        },
      ],
    ],
  ]);
  assert.equal(await text(page, "record-capture"), "Print");
  assert.equal(await text(page, "record-second-capture"), "Alt+Shift+A");
  assert.equal(await text(page, "state-second-capture"), "Taken by another program");
  assert.equal(await page.isChecked("#save-without-asking"), true);
  assert.equal(await page.isChecked("#autostart"), true);
  assert.equal(await page.inputValue("#folder"), "~/Shots");
  assert.equal(await page.isHidden("#compositor"), true);
  await page.done();
});

test("a shortcut is recorded from the keys pressed, checked, then kept", async () => {
  const page = await open([
    ["get_settings", [{ value: state() }]],
    ["check_shortcut", [{ value: { valid: true, taken: false, why: "" } }]],
    ["set_settings", [{ value: state({ capture: "Ctrl+Alt+P" }) }]],
  ]);
  await page.click("#record-capture");
  assert.equal(await text(page, "record-capture"), "Press the keys...");
  // Modifiers alone record nothing; the key with them does.
  await page.keyboard.down("Control");
  await page.keyboard.down("Alt");
  assert.deepEqual(await calls(page, "check_shortcut"), []);
  await page.keyboard.press("KeyP");
  await page.keyboard.up("Alt");
  await page.keyboard.up("Control");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Saved");
  assert.deepEqual(await calls(page, "check_shortcut"), [{ shortcut: "Ctrl+Alt+P" }]);
  const [set] = await calls(page, "set_settings");
  assert.equal(set.settings.capture, "Ctrl+Alt+P");
  assert.equal(set.settings["second-capture"], "Alt+Shift+A");
  assert.equal(await text(page, "record-capture"), "Ctrl+Alt+P");
  assert.equal(await text(page, "state-capture"), "Free");
  await page.done();
});

test("a shortcut another program holds is shown as taken at once and not kept", async () => {
  const page = await open([
    ["get_settings", [{ value: state() }]],
    ["check_shortcut", [{ value: { valid: true, taken: true, why: "" } }]],
  ]);
  await page.click("#record-second-capture");
  await page.keyboard.press("F9");
  await page.waitForFunction(() => /held by another program/.test(document.getElementById("status").textContent));
  assert.deepEqual(await calls(page, "check_shortcut"), [{ shortcut: "F9" }]);
  assert.equal(await text(page, "state-second-capture"), "Taken by another program");
  assert.deepEqual(await calls(page, "set_settings"), []);
  await page.done();
});

test("Escape stops recording, and the cross clears a shortcut", async () => {
  const page = await open([
    ["get_settings", [{ value: state() }]],
    ["set_settings", [{ value: state({ capture: "" }) }]],
  ]);
  await page.click("#record-capture");
  await page.keyboard.press("Escape");
  assert.equal(await text(page, "record-capture"), "Print");
  await page.click(".shortcut[data-key=capture] .clear");
  await page.waitForFunction(() => document.getElementById("record-capture").textContent === "None");
  assert.equal((await calls(page, "set_settings"))[0].settings.capture, "");
  await page.done();
});

test("checkboxes and fields are handed over as they change; a refusal is said and undone", async () => {
  const page = await open([
    ["get_settings", [{ value: state() }, { value: state() }]],
    [
      "set_settings",
      [{ value: state({ "save-without-asking": true }) }, { error: "the file name pattern makes a name with a '/'" }],
    ],
  ]);
  await page.check("#save-without-asking");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Saved");
  assert.equal((await calls(page, "set_settings"))[0].settings["save-without-asking"], true);
  await page.fill("#file-name-pattern", "a/b");
  await page.press("#file-name-pattern", "Tab");
  await page.waitForFunction(() => /^Not saved: /.test(document.getElementById("status").textContent));
  assert.equal(await page.inputValue("#file-name-pattern"), defaults["file-name-pattern"]);
  await page.done();
});

test("where the compositor owns the keys the page gives the line for its configuration", async () => {
  const page = await open([["get_settings", [{ value: state({}, { compositor: true }) }]]]);
  assert.equal(await page.isVisible("#compositor"), true);
  assert.equal(
    await page.inputValue("#binding"),
    "bindsym Print exec glimra --capture; bindsym Alt+Shift+A exec glimra --capture",
  );
  await page.click("#copy-binding");
  assert.equal(await text(page, "status"), "Copied the line");
  await page.done();
});
