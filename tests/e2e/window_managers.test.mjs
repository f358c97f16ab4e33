// SPDX-License-Identifier: MIT
// The overlay and the pins under every kind of X11 window manager, each with a panel (its own,
// or a dock that reserves its rows) at the top of the second of two monitors: the overlay
// covers exactly the monitor under the pointer and nothing beside it, a corner-to-corner drag
// copies that monitor's own pixels, and a pin cut from the panel's rows stands on the pixels it
// was cut from. xfwm4's compositor paints only the first of two monitors that Xvfb shows (the
// second keeps whatever was drawn before it started), so it is tried on one monitor, with the
// panel at its top as Xfce has it by default.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Session, root, waitFor } from "./lib/session.mjs";
import { Glimra } from "./lib/glimra.mjs";
import { showPattern } from "./lib/pattern.mjs";
import { cropRgb, parsePpm, pngPixels } from "./lib/wayland_session.mjs";

// Two monitors, the panel at the top of the second; or one, the panel at its top. GTK sees only
// the monitor that holds Xvfb's one output: for xfce4-panel, that is the panel's.
const twoMonitors = {
  width: 2560,
  height: 720,
  monitors: [
    [1280, 720, 0, 0],
    [1280, 720, 1280, 0],
  ],
  panel: { x: 1280, y: 0, width: 1280, height: 29 },
};
const oneMonitor = {
  width: 1920,
  height: 1080,
  monitors: [[1920, 1080, 0, 0]],
  panel: { x: 0, y: 0, width: 1920, height: 29 },
};

// Writes `text` to `path` under the session's HOME, folders made.
function homeFile(session, path, text) {
  const file = join(session.home, path);
  mkdirSync(join(file, ".."), { recursive: true });
  writeFileSync(file, text);
  return file;
}

// A dock of the test's own, for window managers that bring no panel.
async function strutPanel(session, { panel }) {
  const child = session.spawn(
    "/usr/bin/python3",
    [
      join(root, "tests/e2e/lib/strut_panel.py"),
      String(panel.x),
      String(panel.y),
      String(panel.width),
      String(panel.height),
    ],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  child.stdout.setEncoding("utf8");
  await new Promise((resolve, reject) => {
    child.stdout.once("data", resolve); // "ready"
    child.once("exit", (code) => reject(new Error(`the strut panel ended with ${code}`)));
  });
}

const xfcePanel = (panel) => `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="output-name" type="string" value="screen"/>
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="${panel.height}"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator"/>
  </property>
</channel>
`;

const xfwm4 = (compositor) => async (session, layout) => {
  homeFile(session, ".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml", xfcePanel(layout.panel));
  session.spawn("xfwm4", [`--compositor=${compositor}`]);
  await session.windowManagerUp();
  session.spawn("xfce4-panel", []);
};

// Each row: how its desktop starts (the window manager, then its panel).
const desktops = [
  {
    name: "Openbox",
    start: async (session, layout) => {
      session.spawn("openbox", ["--config-file", join(root, "scripts/openbox-rc.xml")]);
      await session.windowManagerUp();
      await strutPanel(session, layout);
    },
  },
  { name: "xfwm4 with xfce4-panel at the top, compositor off", start: xfwm4("off"), output: 1 },
  { name: "xfwm4 with xfce4-panel at the top, compositor on", start: xfwm4("on"), layout: oneMonitor },
  {
    name: "IceWM with its taskbar at the top",
    start: async (session) => {
      const config = join(session.home, ".icewm");
      homeFile(
        session,
        ".icewm/preferences",
        [
          "TaskBarAtTop=1",
          "XineramaPrimaryScreen=1",
          "TaskBarShowClock=0",
          "TaskBarShowCPUStatus=0",
          "TaskBarShowMEMStatus=0",
          "TaskBarShowNetStatus=0",
          "TaskBarShowMailboxStatus=0",
          "TaskBarShowApm=0",
          "TaskBarShowTray=0",
        ].join("\n") + "\n",
      );
      session.spawn("icewm", [], { env: { ...session.env, ICEWM_PRIVCFG: config } });
    },
  },
  {
    name: "i3 with i3bar at the top",
    start: async (session) => {
      // Without the version line i3 takes the file for an old one and adds a bar with a clock.
      const config = homeFile(
        session,
        ".config/i3/config",
        [
          "# i3 config file (v4)",
          "font pango:monospace 8",
          "focus_follows_mouse no",
          "bar {",
          "  position top",
          "  output M1",
          "}",
          "",
        ].join("\n"),
      );
      session.spawn("i3", ["-c", config]);
    },
  },
  {
    name: "Metacity",
    start: async (session, layout) => {
      session.spawn("metacity", []);
      await session.windowManagerUp();
      await strutPanel(session, layout);
    },
  },
  {
    name: "KWin",
    start: async (session, layout) => {
      session.spawn("kwin_x11", []);
      await session.windowManagerUp();
      await strutPanel(session, layout);
    },
  },
];

// The screen as RGB pixels.
async function screen(session, { width, height }) {
  const rgb = await session.run("import", ["-window", "root", "-depth", "8", "rgb:-"], { encoding: "buffer" });
  return { width, height, pixels: rgb };
}

async function clipboardImage(session) {
  await waitFor("an image on the clipboard", async () =>
    (await session.run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { allowFail: true })).includes(
      "image/png",
    ),
  );
  return pngPixels(
    await session.run("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"], { encoding: "buffer" }),
  );
}

for (const desktop of desktops) {
  test(`under ${desktop.name} the overlay covers the monitor, copies it and pins in place`, async () => {
    const layout = desktop.layout || twoMonitors;
    const { width, height, monitors, panel } = layout;
    let pattern = null;
    const session = await new Session().start({
      width,
      height,
      monitors,
      output: desktop.output ?? 0,
      wm: (s) => desktop.start(s, layout),
      before: async (s) => {
        pattern = parsePpm(readFileSync(await showPattern(s, width, height)));
      },
    });
    const glimra = new Glimra(session).start();
    try {
      const id = await glimra.overlayId();
      // The panel has drawn once its rows show neither the pattern nor what the rows below
      // show (a compositor shows the bare desktop black), and the same twice running.
      const strip = (image, dy = 0) => cropRgb(image, panel.x, panel.y + dy, panel.width, panel.height);
      let last = null;
      const before = await waitFor(
        "the panel on the screen",
        async () => {
          const now = await screen(session, layout);
          const rows = strip(now);
          const drawn = !rows.equals(strip(pattern)) && !rows.equals(strip(now, panel.height));
          const steady = last !== null && rows.equals(last);
          last = rows;
          return drawn && steady && now;
        },
        { timeout: 20000 },
      );

      let previous = null;
      for (const [mw, mh, mx, my] of monitors) {
        await session.run("xdotool", ["mousemove", String(mx + mw / 2), String(my + mh / 2)]);
        await glimra.captureWith("Print", id);
        const g = await glimra.geometry(id);
        assert.deepEqual([g.x, g.y, g.width, g.height], [mx, my, mw, mh], "the monitor, exactly");
        // Once the dimmed picture is on the screen, the other monitor is as it was: no shadow
        // or frame spills over.
        const shown = await waitFor("the dimmed picture on the screen", async () => {
          const now = await screen(session, layout);
          return !cropRgb(now, mx, my, mw, mh).equals(cropRgb(before, mx, my, mw, mh)) && now;
        });
        // Below the panel's rows, which show which monitor has the focus under some managers.
        for (const [ow, oh, ox, oy] of monitors.filter((m) => m[2] !== mx)) {
          const below = [ox, oy + panel.height, ow, oh - panel.height];
          assert.ok(cropRgb(shown, ...below).equals(cropRgb(before, ...below)), "the other monitor is untouched");
        }
        await glimra.drag(mx, my, mx + mw - 1, my + mh - 1);
        await glimra.pressToHide("Return", id);
        const image = await waitFor("this copy on the clipboard", async () => {
          const got = await clipboardImage(session);
          return (previous === null || !got.pixels.equals(previous)) && got;
        });
        previous = image.pixels;
        assert.deepEqual([image.width, image.height], [mw, mh]);
        assert.ok(
          image.pixels.equals(cropRgb(before, mx, my, mw, mh)),
          `the copy of the monitor at ${mx},${my} holds its own pixels`,
        );
      }

      // A pin cut from the panel's rows and below, where the panel was.
      const area = [panel.x + 200, 0, 320, 150];
      await glimra.selectArea(id, area);
      await session.run("xdotool", ["key", "ctrl+p"]);
      const pin = await waitFor(
        "the pin to show",
        async () =>
          (await session.run("xdotool", ["search", "--onlyvisible", "--name", "^Glimra pin 1$"], { allowFail: true }))
            .trim()
            .split("\n")
            .filter(Boolean)[0],
      );
      const placed = await glimra.geometry(pin);
      assert.deepEqual([placed.x, placed.y, placed.width, placed.height], area);
      await waitFor("the pin to show the pixels it was cut from", async () =>
        cropRgb(await screen(session, layout), ...area).equals(cropRgb(before, ...area)),
      );
      assert.equal(glimra.stderr, "");
    } finally {
      await glimra.stop();
      await session.stop();
    }
  });
}
