// SPDX-License-Identifier: MIT
// What the real program and its web engine's processes load: nothing in them draws with GL, so
// the program starts no GL driver, and its web processes run with what it set for the engine.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { Session } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";

// A GL vendor library (glvnd's libGLX_mesa, libEGL_nvidia, ...) or a Mesa driver.
const glDriver = /\/lib(GLX|EGL)_\w+\.so|\/dri\/\w+_dri\.so/;

const children = (pid) =>
  readdirSync("/proc")
    .filter((d) => /^\d+$/.test(d))
    .filter((d) => {
      try {
        const stat = readFileSync(`/proc/${d}/stat`, "utf8");
        return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid;
      } catch {
        return false; // ended meanwhile
      }
    });
const comm = (pid) => readFileSync(`/proc/${pid}/comm`, "utf8").trim();
const environ = (pid) => readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
const drivers = (pid) => [
  ...new Set(
    readFileSync(`/proc/${pid}/maps`, "utf8")
      .split("\n")
      .map((l) => l.split(/\s+/)[5])
      .filter((f) => f && glDriver.test(f)),
  ),
];

test("after a capture the program maps no GL driver and its web process has the engine's settings", async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    await glimra.captureWith("Print", id);
    const pid = glimra.child.pid;
    assert.deepEqual(drivers(pid), []);
    const web = children(pid).filter((c) => comm(c) === "WebKitWebProces");
    assert.equal(web.length, 1);
    // GTK in the web process would set GL up as it opens the display, were it not told.
    assert.deepEqual(
      drivers(web[0]).filter((f) => /\/libGLX_/.test(f)),
      [],
    );
    const env = environ(web[0]);
    assert.ok(env.includes("WEBKIT_DISABLE_DMABUF_RENDERER=1"), env.join("\n"));
    assert.ok(env.some((v) => v.startsWith("WEBKIT_WEB_RENDER_DEVICE_FILE=/")));
    assert.ok(env.includes("GDK_GL=disable"));
    assert.ok(env.includes("GLIBC_TUNABLES=glibc.malloc.mmap_threshold=1048576"));
    assert.equal(glimra.stderr, "");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
