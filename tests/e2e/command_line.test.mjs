// SPDX-License-Identifier: MIT
/* global document -- in functions run by the page */
// The command line: help and version answer at once, without a display and without touching a
// running copy; a refused argument gets one line of usage and exit code 2.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { Session, binary, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);

function runGlimra(args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "",
      stderr = "";
    child.stdout.on("data", (d) => {
      stdout += d;
    });
    child.stderr.on("data", (d) => {
      stderr += d;
    });
    child.once("error", reject);
    child.once("close", (code) => resolve({ code, stdout, stderr }));
  });
}

const usage = "Usage: glimra [--help | --version] [--capture] [--x11 | --wayland]";
const cases = [
  {
    args: ["--help"],
    code: 0,
    stdout: (out) =>
      out.startsWith(`${usage}\n`) &&
      /Keys in the overlay:/.test(out) &&
      /Ctrl\+S\s+save/.test(out) &&
      /Esc\s+close/.test(out),
    stderr: "",
  },
  { args: ["-h"], code: 0, stdout: (out) => out.startsWith(usage), stderr: "" },
  { args: ["--version"], code: 0, stdout: (out) => out === "glimra 0.3.0\n", stderr: "" },
  {
    args: ["--frobnicate"],
    code: 2,
    stdout: (out) => out === "",
    stderr: `glimra: unknown argument '--frobnicate'; ${usage}\n`,
  },
  {
    args: ["shot.png"],
    code: 2,
    stdout: (out) => out === "",
    stderr: `glimra: unknown argument 'shot.png'; ${usage}\n`,
  },
];

test("without a display: each argument list prints what it should and exits with its code", async () => {
  const env = { PATH: process.env.PATH, HOME: process.env.HOME || "/", LANG: "C.UTF-8" };
  for (const c of cases) {
    const got = await runGlimra(c.args, env);
    assert.equal(got.code, c.code, `${c.args}: ${got.stderr}`);
    assert.ok(c.stdout(got.stdout), `${c.args} printed: ${got.stdout}`);
    assert.equal(got.stderr, c.stderr, `${c.args}`);
  }
});

test("next to a running copy only a plain start makes it capture", async () => {
  const session = await new Session().start({ width: 1280, height: 720 });
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    for (const c of cases) {
      const got = await runGlimra(c.args, session.env);
      assert.equal(got.code, c.code, `${c.args}: ${got.stderr}`);
    }
    assert.equal(await glimra.visible(id), false, "help, version and refused arguments capture nothing");
    const plain = await runGlimra([], session.env);
    assert.equal(plain.code, 0);
    assert.equal(plain.stdout + plain.stderr, "");
    await waitFor("the overlay to show", () => glimra.visible(id));
    assert.equal(glimra.stderr, "");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});

// The keys --help names, one by one: the first column of its key list.
function helpKeys(text) {
  const list = text.split("Keys in the overlay:\n")[1].split("\n\n")[0];
  return list.split("\n").flatMap((line) =>
    line
      .trim()
      .split(/\s{2,}/)[0]
      .split(/, | /),
  );
}

test("--help names exactly the keys the overlay lists under ?", async () => {
  const { startEnv, openOverlay } = require("../pages/harness.js");
  const help = await runGlimra(["--help"], { PATH: process.env.PATH, LANG: "C.UTF-8" });
  const env = await startEnv();
  try {
    const o = await openOverlay(env);
    await o.keyboard.press("?");
    const listed = await o.page.evaluate(() =>
      [...document.querySelectorAll("#keys-help kbd")].map((k) => k.textContent),
    );
    assert.ok(listed.length > 0, "the key help is shown");
    assert.deepEqual([...new Set(helpKeys(help.stdout))].sort(), [...new Set(listed)].sort());
  } finally {
    await env.close();
  }
});
