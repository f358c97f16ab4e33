// SPDX-License-Identifier: MIT
// The tray with the real program: a StatusNotifierItem read through a watcher of the test's
// own, and the XEmbed icon docked in trayer when no watcher runs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Session, sleep, waitFor } from "./lib/session.mjs";
import { Glimra, clipboardManager, grabKey, notificationServer } from "./lib/glimra.mjs";
import { gdbus, nameHasOwner, startWatcher, trayItem } from "./lib/tray.mjs";

// A session with a watcher of the test's own and Glimra's item registered with it.
async function withItem(body, { before = async () => {} } = {}) {
  const session = await new Session().start({ width: 1600, height: 900 });
  await startWatcher(session);
  await before(session);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    const { service, path, prop, menu, click } = await trayItem(session);
    await body({ session, glimra, id, service, path, prop, menu, click });
  } finally {
    await glimra.stop();
    await session.stop();
  }
}

test("the StatusNotifierItem captures on Activate, lists its menu and quits with 0", async () => {
  await withItem(async ({ session, glimra, id, path, service, prop, menu, click }) => {
    assert.match(await prop("ItemIsMenu"), /false/);
    assert.match(await prop("ToolTip"), /Glimra: click or Print Screen to capture/);
    const entries = await menu();
    assert.deepEqual(
      entries.map((e) => (e.separator ? "---" : e.label)),
      [
        "Capture area   (PrtScn / Alt+Shift+A)",
        "Capture in 3 s",
        "Capture in 10 s",
        "Capture whole screen",
        "Open screenshots folder",
        "Settings...",
        "Start with the desktop",
        "---",
        "Quit Glimra",
      ],
    );

    await gdbus(session, service, path, "org.kde.StatusNotifierItem.Activate", "0", "0");
    await waitFor("the overlay to show", () => glimra.visible(id), { timeout: 30000 });
    await glimra.pressToHide("Escape", id);

    await click("Quit Glimra");
    assert.equal(await Promise.race([glimra.exited, sleep(10000).then(() => "still running")]), 0);
  });
});

test('"Start with the desktop" writes and removes an autostart entry that starts this program', async () => {
  await withItem(async ({ session, glimra, menu, click }) => {
    const entry = join(session.env.XDG_CONFIG_HOME, "autostart", "works.tarnby.glimra.desktop");
    const mark = async () => (await menu()).find((e) => e.label === "Start with the desktop").checked;
    assert.equal(await mark(), "0");
    assert.equal(existsSync(entry), false);

    await click("Start with the desktop");
    await waitFor("the check mark", async () => (await mark()) === "1");
    const text = readFileSync(entry, "utf8");
    assert.ok(text.split("\n").includes(`Exec=${glimra.binary}`), text);
    await session.run("desktop-file-validate", [entry]); // throws on any error

    await click("Start with the desktop");
    await waitFor("the check mark to go", async () => (await mark()) === "0");
    assert.equal(existsSync(entry), false);
    assert.equal(glimra.stderr, "");
  });
});

test("quitting with a slow clipboard manager takes the tray icon away before the hand-over", async () => {
  let manager;
  await withItem(
    async ({ session, glimra, id, service, click }) => {
      await session.run("xdotool", ["mousemove", "400", "300"]);
      await glimra.captureWith("Print", id);
      await glimra.drag(300, 200, 420, 260);
      await glimra.pressToHide("Return", id);
      await waitFor("the image on the clipboard", async () =>
        (await session.run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { allowFail: true })).includes(
          "image/png",
        ),
      );

      await click("Quit Glimra");
      await manager.saw("store");
      // The manager holds the hand-over until told: the icon must already be gone.
      await waitFor("the item to leave the bus", async () => !(await nameHasOwner(session, service)));
      assert.equal(glimra.child.exitCode, null, "still handing the clipboard over");
      manager.release();
      await manager.saw("stored");
      assert.equal(await Promise.race([glimra.exited, sleep(10000).then(() => "still running")]), 0);
    },
    {
      before: async (session) => {
        manager = await clipboardManager(session);
      },
    },
  );
});

test("with Print held by another program the menu names only Alt+Shift+A and one notification says so; Print is taken back once let go", async () => {
  let notifications;
  let holder;
  await withItem(
    async ({ glimra, id, menu }) => {
      assert.equal((await menu())[0].label, "Capture area   (Alt+Shift+A)");
      const [note] = await notifications(1);
      assert.equal(note.body, "PrtScn is in use by another program: capture with Alt+Shift+A or the tray icon");
      await glimra.captureWith("alt+shift+a", id);
      await glimra.pressToHide("Escape", id);
      assert.equal((await notifications(1)).length, 1, "said once");
      assert.match(glimra.stderr, /^could not register PrtScn: .+\n$/);

      // The other program quits: within a few seconds Print is Glimra's and the menu says so.
      holder.kill("SIGTERM");
      await waitFor(
        "the menu to name PrtScn again",
        async () => (await menu())[0].label === "Capture area   (PrtScn / Alt+Shift+A)",
        { timeout: 15000 },
      );
      await glimra.captureWith("Print", id);
      await glimra.pressToHide("Escape", id);
      assert.equal((await notifications(1)).length, 1, "nothing more said");
      assert.match(glimra.stderr, /^could not register PrtScn: .+\n$/, "nor written");
    },
    {
      before: async (session) => {
        notifications = await notificationServer(session);
        holder = session.spawn(grabKey, ["Print"], { stdio: ["ignore", "pipe", "inherit"] });
        holder.stdout.setEncoding("utf8");
        await new Promise((resolve) => holder.stdout.once("data", resolve)); // "grabbed"
      },
    },
  );
});

test("without a watcher the icon docks in trayer: left click captures, right click opens the menu", async () => {
  const session = await new Session().start({ width: 1600, height: 900 });
  const trayer = session.spawn("trayer", [
    "--edge",
    "top",
    "--align",
    "left",
    "--widthtype",
    "request",
    "--height",
    "32",
    "--transparent",
    "false",
    "--SetDockType",
    "true",
  ]);
  const glimra = new Glimra(session).start();
  try {
    const id = await glimra.overlayId();
    const tray = await waitFor(
      "trayer",
      async () =>
        (await session.run("xdotool", ["search", "--onlyvisible", "--pid", String(trayer.pid)], { allowFail: true }))
          .trim()
          .split("\n")[0],
    );
    // The icon takes clicks once Glimra's own window in the tray is viewable.
    const icon = await waitFor("the docked icon", async () => {
      const g = await glimra.geometry(tray).catch(() => null);
      if (!g || g.width < 16 || g.width >= 200) return undefined;
      const mine = (
        await session.run("xdotool", ["search", "--onlyvisible", "--pid", String(glimra.child.pid)], {
          allowFail: true,
        })
      )
        .trim()
        .split("\n")
        .filter(Boolean);
      for (const w of mine) {
        const p = await glimra.geometry(w).catch(() => null);
        if (
          p &&
          p.viewable &&
          p.x >= g.x &&
          p.y >= g.y &&
          p.x + p.width <= g.x + g.width &&
          p.y + p.height <= g.y + g.height
        )
          return p;
      }
      return undefined;
    });
    const cx = String(icon.x + Math.floor(icon.width / 2)),
      cy = String(icon.y + Math.floor(icon.height / 2));
    await session.run("xdotool", ["mousemove", cx, cy, "click", "1"]);
    await waitFor("the overlay to show", () => glimra.visible(id), { timeout: 30000 });
    await glimra.pressToHide("Escape", id);

    const visibleWindows = async () =>
      (
        await session.run("xdotool", ["search", "--onlyvisible", "--pid", String(glimra.child.pid)], {
          allowFail: true,
        })
      )
        .trim()
        .split("\n")
        .filter(Boolean);
    const before = (await visibleWindows()).length;
    await session.run("xdotool", ["mousemove", cx, cy, "click", "3"]);
    await waitFor("the menu", async () => (await visibleWindows()).length > before);
    assert.equal(await glimra.visible(id), false, "the right button starts no capture");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
