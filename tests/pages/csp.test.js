// SPDX-License-Identifier: MIT
// The page's content security policy: the page's own modules, the frozen image and the
// bridge work under it; a script from elsewhere or written inline does not run.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startEnv, openOverlay } = require("./harness");

let env;
before(async () => {
  env = await startEnv();
});
after(() => env.close());

test("a whole capture runs under the policy without a single violation", async () => {
  const o = await openOverlay(env);
  const violations = [];
  o.page.on("console", (m) => {
    if (/Content Security Policy/i.test(m.text())) violations.push(m.text());
  });
  await o.page.evaluate(() => {
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__violations.push(e.blockedURI + " " + e.violatedDirective),
    );
  });
  await o.resetPage();
  await o.select(100, 100, 300, 200);
  await o.keyboard.press("t");
  await o.click(150, 150);
  await o.keyboard.type("policy");
  await o.keyboard.press("Enter");
  const png = await o.copyPng();
  assert.deepEqual([png.width, png.height], [300, 200]);
  assert.deepEqual(await o.page.evaluate(() => window.__violations), []);
  assert.deepEqual(violations, []);
  const policy = await o.page.getAttribute('meta[http-equiv="Content-Security-Policy"]', "content");
  assert.match(policy, /default-src 'none'/);
  await o.close();
});

test("a script from another origin or written inline does not run", async () => {
  const o = await openOverlay(env);
  env.servers.setImage("foreign.js", Buffer.from("window.__foreign = true;"), "text/javascript");
  const result = await o.page.evaluate(async (src) => {
    const seen = [];
    document.addEventListener("securitypolicyviolation", (e) => seen.push(e.violatedDirective));
    const foreign = document.createElement("script");
    foreign.src = src;
    const settled = new Promise((resolve) => {
      foreign.onload = () => resolve("loaded");
      foreign.onerror = () => resolve("refused");
    });
    document.head.appendChild(foreign);
    const inline = document.createElement("script");
    inline.textContent = "window.__inline = true;";
    document.head.appendChild(inline);
    const outcome = await settled;
    return { outcome, foreign: window.__foreign === true, inline: window.__inline === true, seen };
  }, env.servers.imageBase + "foreign.js");
  assert.deepEqual([result.outcome, result.foreign, result.inline], ["refused", false, false]);
  assert.ok(result.seen.includes("script-src-elem"), JSON.stringify(result.seen));
  await o.close();
});
