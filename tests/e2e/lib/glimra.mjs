// SPDX-License-Identifier: MIT
// Driving the real program inside a Session.
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { binary, root, sleep, waitFor } from "./session.mjs";

export const grabKey = process.env.GLIMRA_GRABKEY || join(root, "build/ci/native/tests/glimra_grab_key");
const clipboardManagerBinary = join(dirname(grabKey), "glimra_clipboard_manager");

// A clipboard manager that answers a store only when released; `saw(word)` waits for a line.
export async function clipboardManager(session) {
  const child = session.spawn(clipboardManagerBinary, [], { stdio: ["pipe", "pipe", "inherit"] });
  let lines = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (d) => {
    lines += d;
  });
  const saw = (word) =>
    waitFor(`the clipboard manager's "${word}"`, () => lines.split("\n").includes(word), { timeout: 20000 });
  await saw("ready");
  return { saw, release: () => child.stdin.write("go\n") };
}

// A notification server of the test's own; `(count)` waits for that many calls, as objects.
export async function notificationServer(session) {
  const file = join(session.dir, "notifications.jsonl");
  session.spawn("/usr/bin/python3", [join(root, "tests/tray/notification_server.py"), file]);
  await waitFor("the notification server", async () =>
    (
      await session.run("gdbus", [
        "call",
        "--session",
        "--dest",
        "org.freedesktop.DBus",
        "--object-path",
        "/org/freedesktop/DBus",
        "--method",
        "org.freedesktop.DBus.NameHasOwner",
        "org.freedesktop.Notifications",
      ])
    ).includes("true"),
  );
  return (count) =>
    waitFor(`${count} notifications`, () => {
      const lines = existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
      return lines.length >= count && lines.map((l) => JSON.parse(l));
    });
}

const dialogOpen = async (session) =>
  (
    await session.run("xdotool", ["search", "--onlyvisible", "--name", "^Save screenshot$"], { allowFail: true })
  ).trim() !== "";

// The window with the X input focus, as a number: xdotool prints ids in decimal, xprop in hex.
const focusedWindow = async (session) =>
  Number((await session.run("xdotool", ["getwindowfocus"], { allowFail: true })).trim() || 0);

async function transientFor(session, id) {
  const props = await session.run("xprop", ["-id", String(id), "WM_TRANSIENT_FOR"], { allowFail: true });
  const owner = props.match(/window id # (0x[0-9a-f]+)/i);
  return owner ? Number(owner[1]) : 0;
}

// What GTK's name field would offer as completions from `folder` for an empty name: the folders
// and PNG files it lists (hidden ones it leaves out).
function listed(folder) {
  try {
    return readdirSync(folder, { withFileTypes: true })
      .filter((e) => !e.name.startsWith(".") && (e.isDirectory() || /\.png$/i.test(e.name)))
      .map((e) => e.name);
  } catch {
    return [];
  }
}

// Answers the "Save screenshot" dialog that is opening, once it has the X input focus: Escape,
// or `path` (the PNG file, extension included) typed into the name field and Enter; for a file
// that exists, Enter again once GTK's question about replacing it has the keyboard ("Replace"
// is its default). Each key is pressed once.
//
// The name field completes from the folder named before its cursor. Once GTK has listed that
// folder it may open a popup of the names that begin with what is typed, which always happens
// for an existing file, and GTK often highlights the popup's first row as it opens: Enter then
// takes that row in place of saving, and the popup opens again. So the cursor goes back to the
// start before Enter: the field then completes an empty name from the dialog's own folder,
// which must list nothing, and no popup can open whatever GTK has listed by then. GTK answers
// from the whole text, wherever the cursor is.
export async function answerSaveDialog(session, path, { cancel = false } = {}) {
  const dialog = Number(
    (await session.run("xdotool", ["search", "--sync", "--onlyvisible", "--name", "^Save screenshot$"]))
      .trim()
      .split("\n")[0],
  );
  await waitFor("the save dialog to have the keyboard", async () => (await focusedWindow(session)) === dialog);
  if (cancel) {
    await session.run("xdotool", ["key", "Escape"]);
  } else {
    const start = join(session.env.HOME, "Pictures", "Glimra");
    const offered = listed(start);
    if (offered.length > 0) {
      throw new Error(
        `the dialog's folder ${start} lists ${offered.join(", ")}: the name ` + "field would complete from it",
      );
    }
    const replacing = existsSync(path);
    await session.run("xdotool", ["key", "ctrl+a"]);
    await session.run("xdotool", ["type", "--delay", "5", path]);
    await session.run("xdotool", ["key", "Home"]);
    await session.run("xdotool", ["key", "Return"]);
    if (replacing) {
      await waitFor("the question about replacing the file to have the keyboard", async () => {
        const focus = await focusedWindow(session);
        return focus !== dialog && (await transientFor(session, focus)) === dialog;
      });
      await session.run("xdotool", ["key", "Return"]);
    }
  }
  await waitFor("the dialog to close", async () => !(await dialogOpen(session)));
}

export class Glimra {
  constructor(session) {
    this.session = session;
    this.stderr = "";
    this.binary = binary;
  }

  start(args = []) {
    this.child = this.session.spawn(binary, args, { stdio: ["ignore", "ignore", "pipe"] });
    this.child.stderr.setEncoding("utf8");
    this.child.stderr.on("data", (d) => {
      this.stderr += d;
    });
    this.exited = new Promise((r) => this.child.once("exit", (code) => r(code)));
    return this;
  }

  // The overlay window exists from start-up, hidden, at its configured 800 x 600 (GTK's
  // leader windows carry the same title).
  async overlayId() {
    return waitFor(
      "the overlay window",
      async () => {
        const out = await this.session.run(
          "xdotool",
          ["search", "--pid", String(this.child.pid), "--name", "^Glimra$"],
          { allowFail: true },
        );
        for (const id of out.trim().split("\n").filter(Boolean)) {
          const g = await this.geometry(id).catch(() => null); // windows come and go
          if (g && g.width === 800 && g.height === 600) return id;
        }
        return undefined;
      },
      { timeout: 20000 },
    );
  }

  async geometry(id) {
    const info = await this.windowInfo(id);
    const num = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    return {
      x: num("Absolute upper-left X"),
      y: num("Absolute upper-left Y"),
      width: num("Width"),
      height: num("Height"),
      viewable: /Map State: IsViewable/.test(info),
    };
  }

  // xwininfo walks up to the window manager's frame, which the manager destroys while the
  // window unmaps: a read that meets the vanished frame is read again.
  async windowInfo(id) {
    for (let reads = 1; ; reads++) {
      try {
        return await this.session.run("xwininfo", ["-id", id]);
      } catch (e) {
        if (reads === 5 || !/Bad Window|Can't get frame geometry/.test(String(e.message))) throw e;
      }
    }
  }

  async visible(id) {
    return (await this.geometry(id)).viewable;
  }

  async activeWindow() {
    const out = await this.session.run("xdotool", ["getactivewindow"], { allowFail: true });
    return out.trim();
  }

  // The window with the X input focus (its top-level), where typed keys go; the window
  // manager's active window can name a window a moment before the focus moves there.
  async focusWindow() {
    const out = await this.session.run("xdotool", ["getwindowfocus"], { allowFail: true });
    return out.trim();
  }

  // Unmanaged: no window manager places, frames or stacks it.
  async overrideRedirect(id) {
    return /Override Redirect State: yes/.test(await this.windowInfo(id));
  }

  async netState(id) {
    return this.session.run("xprop", ["-id", id, "_NET_WM_STATE"], { allowFail: true });
  }

  // One press of `keys` (e.g. "Print", "alt+shift+a") that reaches Glimra, then the shown and
  // focused overlay. Shortcuts are grabbed a moment after start-up: the first press waits
  // until the X server says another client holds the key.
  async captureWith(keys, id) {
    if (!this.shortcutsSeen) {
      const key = keys.split("+").at(-1);
      await waitFor(
        `Glimra to hold ${keys}`,
        () =>
          this.session.run(grabKey, ["--held", key]).then(
            () => true,
            () => false,
          ),
        { timeout: 20000 },
      );
      this.shortcutsSeen = true;
    }
    await this.session.run("xdotool", ["key", keys]);
    await waitFor("the overlay to show", () => this.visible(id), { timeout: 30000 });
    await waitFor("the overlay to have the focus", async () => (await this.focusWindow()) === id);
  }

  // Presses `keys` on the shown overlay and waits for it to hide.
  async pressToHide(keys, id) {
    await this.session.run("xdotool", ["key", keys]);
    await waitFor("the overlay to hide", () => this.visible(id).then((v) => !v));
  }

  // A capture with the pointer inside `rect` ([x, y, w, h]), then `rect` dragged out.
  async selectArea(id, [x, y, w, h]) {
    await this.session.run("xdotool", ["mousemove", String(x + 40), String(y + 40)]);
    await this.captureWith("Print", id);
    await this.drag(x, y, x + w, y + h);
  }

  async drag(x0, y0, x1, y1) {
    const x = (...a) => this.session.run("xdotool", a);
    await x("mousemove", String(x0), String(y0));
    await x("mousedown", "1");
    await x("mousemove", String(Math.round((x0 + x1) / 2)), String(Math.round((y0 + y1) / 2)));
    await x("mousemove", String(x1), String(y1));
    await x("mouseup", "1");
  }

  async stop() {
    if (this.child.exitCode === null) this.child.kill("SIGTERM");
    await Promise.race([this.exited, sleep(3000)]);
  }
}
