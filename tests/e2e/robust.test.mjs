// SPDX-License-Identifier: MIT
// Faults a user meets: a cancelled save, the hotkey on the shown overlay or the open dialog,
// the page process killed, and keys pressed the instant the overlay appears.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Session, waitFor } from "./lib/session.mjs";
import { Glimra, notificationServer } from "./lib/glimra.mjs";
import { showPattern } from "./lib/pattern.mjs";

// Glimra on a 1600 x 900 screen with a known pattern; `body` gets the overlay's id.
async function withGlimra(body, { monitors = null } = {}) {
  const session = await new Session().start({ width: 1600, height: 900, monitors });
  await showPattern(session, 1600, 900);
  const glimra = new Glimra(session).start();
  try {
    await body({ session, glimra, id: await glimra.overlayId() });
  } finally {
    await glimra.stop();
    await session.stop();
  }
}

const dialogs = async (session) =>
  (await session.run("xdotool", ["search", "--onlyvisible", "--name", "^Save screenshot$"], { allowFail: true }))
    .trim()
    .split("\n")
    .filter(Boolean);

test("after a cancelled save the overlay comes back with the keyboard, and Print meanwhile is ignored", async () => {
  await withGlimra(async ({ session, glimra, id }) => {
    await glimra.selectArea(id, [200, 150, 300, 200]);
    await glimra.pressToHide("ctrl+s", id);
    const dialog = await waitFor("the save dialog", async () => (await dialogs(session))[0]);
    // Print while the dialog runs must neither freeze the dialog nor leave the overlay deaf.
    await session.run("xdotool", ["key", "Print"]);
    await session.run("xdotool", ["windowactivate", "--sync", dialog], { allowFail: true });
    await session.run("xdotool", ["key", "Escape"]);
    await waitFor("the dialog to close", async () => (await dialogs(session)).length === 0);
    await waitFor("the overlay to come back", () => glimra.visible(id));
    await glimra.pressToHide("Escape", id);
    assert.equal(glimra.stderr, "");
  });
});

test("Print on the shown overlay with the pointer on another monitor captures that monitor", async () => {
  await withGlimra(
    async ({ session, glimra, id }) => {
      await glimra.selectArea(id, [100, 100, 200, 200]);
      assert.equal((await glimra.geometry(id)).x, 0);
      await session.run("xdotool", ["mousemove", "1200", "400"]);
      await session.run("xdotool", ["key", "Print"]);
      await waitFor("the overlay on the right monitor", async () => {
        const g = await glimra.geometry(id).catch(() => null);
        return g && g.viewable && g.x === 800 && g.width === 800;
      });
      await glimra.pressToHide("Escape", id);
    },
    {
      monitors: [
        [800, 900, 0, 0],
        [800, 900, 800, 0],
      ],
    },
  );
});

test("a killed page process prints one line and the next Print shows the overlay", async () => {
  await withGlimra(async ({ session, glimra, id }) => {
    await glimra.captureWith("Print", id);
    await glimra.pressToHide("Escape", id);
    // The web processes are children of the program this test started.
    const children = (await session.run("ps", ["-o", "pid=,comm=", "--ppid", String(glimra.child.pid)]))
      .trim()
      .split("\n")
      .map((l) => l.trim().split(/\s+/));
    const web = children.filter(([, name]) => name.startsWith("WebKitWebProces"));
    assert.ok(web.length > 0, `no web process among ${JSON.stringify(children)}`);
    for (const [pid] of web) process.kill(Number(pid), "SIGKILL");
    await waitFor("the line on stderr", () => /web page process/.test(glimra.stderr));
    assert.equal(glimra.stderr.trim().split("\n").length, 1, glimra.stderr);
    await glimra.captureWith("Print", id);
    await glimra.pressToHide("Escape", id);
  });
});

test("a page process killed while the overlay is shown closes the overlay and says why", async () => {
  await withGlimra(async ({ session, glimra, id }) => {
    const notifications = await notificationServer(session);
    await glimra.selectArea(id, [200, 150, 300, 200]);
    const children = (await session.run("ps", ["-o", "pid=,comm=", "--ppid", String(glimra.child.pid)]))
      .trim()
      .split("\n")
      .map((l) => l.trim().split(/\s+/));
    for (const [pid, name] of children) {
      if (name.startsWith("WebKitWebProces")) process.kill(Number(pid), "SIGKILL");
    }
    // No black full-screen window left holding the keyboard.
    await waitFor("the overlay to close", async () => !(await glimra.visible(id)));
    const [note] = await notifications(1);
    assert.equal(note.body, "The capture was closed: its page stopped working");
    assert.notEqual(await glimra.focusWindow(), id);
    await glimra.captureWith("Print", id);
    await glimra.pressToHide("Escape", id);
  });
});

test("Escape pressed the moment the overlay is viewable closes it every time", async () => {
  await withGlimra(async ({ session, glimra, id }) => {
    await glimra.captureWith("Print", id);
    await glimra.pressToHide("Escape", id);
    const shown = () => glimra.visible(id).catch(() => false);
    for (let round = 0; round < 20; round++) {
      await session.run("xdotool", ["key", "Print"]);
      await waitFor("the overlay to show", shown, { every: 2 });
      await session.run("xdotool", ["key", "Escape"]);
      await waitFor(`the overlay to hide (round ${round})`, async () => !(await shown()), { timeout: 5000 });
    }
  });
});
