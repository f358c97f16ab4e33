// SPDX-License-Identifier: MIT
// A window in one click: real xterms and a GTK window with an override-redirect menu under
// Openbox, each taken by a click on the overlay and copied, against the X server's own pixels.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { Session, root, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";

const require = createRequire(import.meta.url);
const { decodePng } = require("../pages/images.js");

const screen = [1600, 900];

// An xterm with a few lines of text and its cursor hidden (it is drawn differently with and
// without the focus).
function startXterm(session, name, geometry) {
  const program =
    'print("\\n".join(f"line {i}: the quick brown fox" for i in range(8)))\n' +
    'print("\\x1b[?25l", end="", flush=True)\nimport time\ntime.sleep(3600)\n';
  session.spawn("xterm", ["-T", name, "-fn", "fixed", "-geometry", geometry, "-e", "/usr/bin/python3", "-c", program]);
}

async function idOf(session, name) {
  return (await session.run("xdotool", ["search", "--sync", "--onlyvisible", "--name", `^${name}$`]))
    .trim()
    .split("\n")[0];
}

// The client area on the root and the frame Openbox draws around it, as [x, y, w, h].
async function placeOf(glimra, session, id) {
  const g = await glimra.geometry(id);
  const props = await session.run("xprop", ["-id", id, "_NET_FRAME_EXTENTS"]);
  const [left, right, top, bottom] = props.split("=")[1].split(",").map(Number);
  return {
    client: [g.x, g.y, g.width, g.height],
    frame: [g.x - left, g.y - top, g.width + left + right, g.height + top + bottom],
  };
}

// The screen as the X server has it, once two reads in a row agree (the window manager
// repaints a frame when the focus moves).
async function settledScreen(session) {
  const read = async () =>
    decodePng(await session.run("import", ["-window", "root", "-depth", "8", "PNG24:-"], { encoding: "buffer" }));
  let last = await read();
  return waitFor("the screen to settle", async () => {
    const now = await read();
    const same = now.rgba.equals(last.rgba);
    last = now;
    return same && now;
  });
}

function crop(shot, [x, y, w, h]) {
  const out = Buffer.alloc(w * h * 4);
  for (let row = 0; row < h; row++) {
    shot.rgba.copy(out, row * w * 4, ((y + row) * shot.width + x) * 4, ((y + row) * shot.width + x + w) * 4);
  }
  return out;
}

const clip = ([x, y, w, h]) => {
  const x1 = Math.min(x + w, screen[0]),
    y1 = Math.min(y + h, screen[1]);
  const x0 = Math.max(0, x),
    y0 = Math.max(0, y);
  return [x0, y0, x1 - x0, y1 - y0];
};

test("a click takes the window under it, Shift+click its client area, Ctrl+A the monitor", async () => {
  const session = await new Session().start({ width: screen[0], height: screen[1] });
  const glimra = new Glimra(session).start();
  const x = (...a) => session.run("xdotool", a);
  try {
    startXterm(session, "glimra-win-left", "60x12+60+80");
    startXterm(session, "glimra-win-off", "90x10+1300+640"); // runs off the right edge
    const left = await idOf(session, "glimra-win-left");
    const off = await idOf(session, "glimra-win-off");
    const gtk = session.spawn(
      "/usr/bin/python3",
      [
        join(root, "tests/e2e/lib/windows.py"),
        "glimra-win-gtk",
        "300",
        "180",
        "460",
        "260",
        "1000",
        "120",
        "220",
        "160",
      ],
      { stdio: ["pipe", "pipe", "inherit"] },
    );
    gtk.stdout.setEncoding("utf8");
    let said = "";
    gtk.stdout.on("data", (d) => {
      said += d;
    });
    await waitFor("the GTK window and its menu", () => said.includes("ready"));
    const overlay = await glimra.overlayId();
    const win = await idOf(session, "glimra-win-gtk");
    // The GTK window lies over the left xterm's lower right part. The focus goes to the xterm,
    // whose look does not change with it (its cursor is hidden): GTK repaints its labels when
    // its window loses the focus, and would when the capture's key grab takes the keyboard,
    // racing the grab.
    await x("windowactivate", "--sync", win);
    await x("windowfocus", "--sync", left);
    const places = {
      left: await placeOf(glimra, session, left),
      off: await placeOf(glimra, session, off),
      gtk: await placeOf(glimra, session, win),
    };
    const menu = [1000, 120, 220, 160];
    const cases = [
      { at: [80, 150], want: places.left.frame, what: "the left xterm where nothing covers it" },
      { at: [380, 260], want: places.gtk.frame, what: "the GTK window over the xterm" },
      { at: [380, 260], shift: true, want: places.gtk.client, what: "the GTK window without its frame" },
      { at: [1500, 700], want: clip(places.off.frame), what: "the xterm clipped to the monitor" },
      // An override-redirect menu lies above every managed window, the overlay too: it closes
      // once the capture is made, as a menu does when another window takes the pointer.
      { at: [1100, 200], want: menu, what: "the override-redirect menu", close: true },
      { at: [20, 20], keys: "ctrl+a", want: [0, 0, ...screen], what: "Ctrl+A: the whole monitor" },
    ];
    for (const c of cases)
      await check(c).catch((e) => {
        throw new Error(`${c.what}: ${e.message}`);
      });
    assert.equal(glimra.stderr, "");

    async function check(c) {
      // The hidden overlay gives the focus back (the window manager repaints the frame): the
      // truth is read once that has happened. The pointer first too: a GTK button under it
      // lights up.
      await waitFor("the focus back on the xterm", async () => (await glimra.focusWindow()) === left);
      await x("mousemove", String(c.at[0]), String(c.at[1]));
      const shot = await settledScreen(session);
      await glimra.captureWith("Print", overlay);
      if (c.close) {
        gtk.stdin.write("hide-popup\n");
        await waitFor("the menu to close", () => said.includes("hidden"));
      }
      if (c.keys) {
        await x("key", c.keys);
      } else {
        if (c.shift) await x("keydown", "shift");
        await x("click", "1");
        if (c.shift) await x("keyup", "shift");
      }
      // Enter copies once the click has made the selection: the page holds keys until then.
      // Every case's image has a size of its own, so the last one's is never taken for it.
      await glimra.pressToHide("Return", overlay);
      const png = await waitFor("the image on the clipboard", async () => {
        const bytes = await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], {
          encoding: "buffer",
          allowFail: true,
        });
        if (bytes.length === 0) return null;
        const image = decodePng(bytes);
        return image.width === c.want[2] && image.height === c.want[3] ? image : null;
      }).catch(() => null);
      assert.ok(png, `${c.what}: a ${c.want[2]} x ${c.want[3]} image`);
      const rgba = Buffer.from(png.rgba);
      const truth = crop(shot, c.want);
      if (!rgba.equals(truth)) {
        const at = rgba.findIndex((v, i) => v !== truth[i]) >> 2;
        const [px, py] = [at % c.want[2], Math.floor(at / c.want[2])];
        const differ = [];
        for (let i = 0; i < rgba.length; i += 4)
          if (rgba.readUInt32BE(i) !== truth.readUInt32BE(i)) differ.push(i >> 2);
        const ys = differ.map((d) => Math.floor(d / c.want[2])),
          xs = differ.map((d) => d % c.want[2]);
        assert.fail(
          `the server's pixels of ${c.want}: ${differ.length} differ, first at ${px}, ${py}, ` +
            `within ${Math.min(...xs)}-${Math.max(...xs)} x ${Math.min(...ys)}-${Math.max(...ys)}`,
        );
      }
    }
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
