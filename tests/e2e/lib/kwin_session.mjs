// SPDX-License-Identifier: MIT
// A private KDE Plasma desktop for one test file: KWin 5.27 on its virtual backend, with the
// GlobalShortcuts portal (xdg-desktop-portal with KDE's back end), a stand-in system bus
// (KWin dies without one where /run/systemd/seats exists) and a full-screen window showing a
// known pattern. Glimra is the installed program: `cmake --install` of the build under test
// into the session's folder, whose desktop entry grants it KWin's ScreenShot2 and fake input.
// The test's hands and eyes are `glimra_kwin_peer`, granted the same by a desktop entry of its
// own. Under root everything runs as the system user glimra-kde, made by scripts/setup test.
import { execFile } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { promisify } from "node:util";
import { binary, root, waitFor } from "./session.mjs";
import { WaylandSession, cropRgb, parsePpm, testUserIds } from "./wayland_session.mjs";
import { writePattern } from "./pattern.mjs";

const execFileP = promisify(execFile);

// Linux input codes for the keys the tests press.
const keyCodes = {
  Escape: 1,
  Return: 28,
  Print: 99,
  Alt: 56,
  Shift: 42,
  Ctrl: 29,
  a: 30,
  c: 46,
  s: 31,
  w: 17,
};
export const leftButton = 272;

// The build tree that made `binary`, when it is one.
function buildTree() {
  const tree = resolve(dirname(binary), "..");
  return existsSync(join(tree, "cmake_install.cmake")) ? tree : null;
}

// Why this machine cannot run the session, in one line; null when it can.
export function kwinMissing() {
  if (!existsSync("/usr/bin/kwin_wayland")) return "kwin_wayland is not installed (scripts/setup test)";
  if (!existsSync("/usr/libexec/xdg-desktop-portal")) return "xdg-desktop-portal is not installed";
  if (!buildTree()) return `${binary} is not in a build tree to install from`;
  return null;
}

// One line out, one answer line back, in order.
class Peer {
  constructor(child) {
    this.child = child;
    this.waiting = [];
    let text = "";
    child.stdout.setEncoding("utf8");
    child.stdout.on("data", (chunk) => {
      text += chunk;
      for (let nl = text.indexOf("\n"); nl >= 0; nl = text.indexOf("\n")) {
        const line = text.slice(0, nl);
        text = text.slice(nl + 1);
        this.waiting.shift()?.(line);
      }
    });
    this.ready = this.answer();
  }

  answer() {
    return new Promise((r) => this.waiting.push(r));
  }

  async send(line) {
    const answer = this.answer();
    this.child.stdin.write(`${line}\n`);
    const said = await answer;
    if (said !== "ok" && !said.startsWith("ok ")) {
      throw new Error(`the KWin peer, for "${line}": ${said}`);
    }
    return said.slice(3);
  }
}

export class KWinSession extends WaylandSession {
  // What it started is ended again when a step fails.
  async start(options = {}) {
    try {
      return await this.startSession(options);
    } catch (e) {
      await this.stop();
      throw e;
    }
  }

  // `outputs`: how many, each `width` x `height`, laid out by KWin.
  async startSession({ width = 1280, height = 720, outputs = 1 } = {}) {
    this.barHeight = 0;
    this.user = await testUserIds("glimra-kde");
    const folders = this.makeFolders();
    const tree = buildTree();
    this.prefix = join(this.dir, "prefix");
    await execFileP("cmake", ["--install", tree, "--prefix", this.prefix]);
    this.glimra = join(this.prefix, "bin/glimra");
    const peer = join(tree, "native/tests/glimra_kwin_peer");
    const applications = join(this.home, ".local/share/applications");
    mkdirSync(applications, { recursive: true });
    writeFileSync(
      join(applications, "glimra-kwin-peer.desktop"),
      [
        "[Desktop Entry]",
        "Type=Application",
        "Name=Glimra test peer",
        `Exec=${peer}`,
        "NoDisplay=true",
        "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2",
        "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input",
        "",
      ].join("\n"),
    );
    // A plain copy of the binary runs: it drops the file capability this machine refuses.
    const kwin = join(this.dir, "kwin_wayland");
    copyFileSync("/usr/bin/kwin_wayland", kwin);
    chmodSync(kwin, 0o755);
    this.own(this.dir);
    this.env = {
      ...folders,
      WAYLAND_DISPLAY: "wayland-0",
      XDG_SESSION_TYPE: "wayland",
      XDG_CURRENT_DESKTOP: "KDE",
      QT_QPA_PLATFORM: "wayland",
      GDK_BACKEND: "wayland",
      XDG_DATA_DIRS: `${join(this.prefix, "share")}:/usr/local/share:/usr/share`,
    };
    // The stand-in system bus first, so the session bus's services inherit its address.
    this.env.DBUS_SYSTEM_BUS_ADDRESS = await this.startDaemon();
    this.env.DBUS_SESSION_BUS_ADDRESS = await this.startDaemon();
    // KWin tells nobody which window has the keyboard; a script of ours prints it.
    const compositor = this.spawn(
      kwin,
      [
        "--virtual",
        "--width",
        String(width),
        "--height",
        String(height),
        "--output-count",
        String(outputs),
        "--socket",
        "wayland-0",
        "--no-lockscreen",
      ],
      { stdio: ["ignore", "ignore", "pipe"], env: { ...this.env, QT_LOGGING_RULES: "kwin_scripting.debug=true" } },
    );
    let log = "";
    this.activated = [];
    compositor.stderr.setEncoding("utf8");
    compositor.stderr.on("data", (d) => {
      log += d;
      for (const m of d.matchAll(/glimra-active (\{.*\})/g)) this.activated.push(JSON.parse(m[1]));
    });
    await waitFor(
      "KWin's screenshots on the bus",
      async () =>
        (
          await this.run(
            "gdbus",
            [
              "call",
              "--session",
              "--dest",
              "org.freedesktop.DBus",
              "--object-path",
              "/org/freedesktop/DBus",
              "--method",
              "org.freedesktop.DBus.NameHasOwner",
              "org.kde.KWin.ScreenShot2",
            ],
            { allowFail: true },
          )
        ).includes("true"),
      { timeout: 20000 },
    ).catch((e) => {
      throw new Error(`${e.message}: ${log}`);
    });
    await this.watchActivations();
    const child = this.spawn(peer, [], { stdio: ["pipe", "pipe", "inherit"] });
    this.peer = new Peer(child);
    child.once("exit", (code) => this.peer.waiting.splice(0).forEach((r) => r(`ended (${code})`)));
    const ready = await this.peer.ready;
    if (ready !== "ready") throw new Error(`the KWin peer: ${ready}`);
    // The outputs as KWin laid them out; one pattern across the layout, so that each output
    // shows a part of it no other shows.
    const words = (await this.peer.send("outputs")).split(" ");
    this.outputs = [];
    for (let i = 0; i + 4 < words.length; i += 5) {
      const [x, y, w, h] = words.slice(i + 1, i + 5).map(Number);
      this.outputs.push({ name: words[i], x, y, width: w, height: h });
    }
    const right = Math.max(...this.outputs.map((o) => o.x + o.width));
    const bottom = Math.max(...this.outputs.map((o) => o.y + o.height));
    this.layout = join(this.dir, "layout.ppm");
    writePattern(this.layout, right, bottom);
    const layout = parsePpm(readFileSync(this.layout));
    for (const [i, o] of this.outputs.entries()) {
      o.pixels = cropRgb(layout, o.x, o.y, o.width, o.height);
      const file = join(this.dir, `pattern-${i}.ppm`);
      writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${o.width} ${o.height}\n255\n`), o.pixels]));
      this.own(file);
      await this.showPattern(o, file, i);
    }
    return this;
  }

  // Every window KWin activates from now on, as {caption, x, y, width, height} in
  // `this.activated`, through a KWin script that prints it.
  async watchActivations() {
    const script = join(this.dir, "activations.js");
    writeFileSync(
      script,
      `workspace.clientActivated.connect(function (c) {
  if (!c) return;
  var g = c.frameGeometry;
  print("glimra-active " + JSON.stringify({ caption: c.caption, x: g.x, y: g.y,
    width: g.width, height: g.height }));
});
`,
    );
    this.own(script);
    const call = (path, method, ...args) =>
      this.run("gdbus", [
        "call",
        "--session",
        "--dest",
        "org.kde.KWin",
        "--object-path",
        path,
        "--method",
        method,
        ...args,
      ]);
    await call("/Scripting", "org.kde.kwin.Scripting.loadScript", script, "glimra-activations");
    await call("/Scripting", "org.kde.kwin.Scripting.start");
  }

  // The window KWin activated last whose caption is `caption`, once there is one.
  activatedWindow(caption) {
    return waitFor(
      `${caption} active`,
      () => {
        const last = this.activated.at(-1);
        return last?.caption === caption && last;
      },
      { timeout: 20000 },
    );
  }

  // A dbus-daemon of the session's own; its address.
  async startDaemon() {
    const bus = this.spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    return new Promise((resolveLine) => {
      let text = "";
      bus.stdout.on("data", (chunk) => {
        text += chunk;
        if (text.includes("\n")) resolveLine(text.trim());
      });
    });
  }

  // A full-screen window on output `index` showing `file`, the output's part of the pattern.
  async showPattern(o, file, index) {
    const window = this.spawn(
      "/usr/bin/python3",
      [join(root, "tests/e2e/lib/pattern_window.py"), file, String(index)],
      { stdio: ["ignore", "pipe", "inherit"] },
    );
    await new Promise((resolveReady, reject) => {
      window.stdout.on("data", (d) => String(d).includes("ready") && resolveReady());
      window.once("exit", (code) => reject(new Error(`the pattern window ended (${code})`)));
    });
    await waitFor(`the pattern on ${o.name}`, async () => (await this.differing(o)) === 0, { timeout: 20000 });
  }

  // The shortcuts KWin holds for Glimra's portal session (the component is its fixed token).
  async boundShortcuts() {
    return this.run(
      "gdbus",
      [
        "call",
        "--session",
        "--dest",
        "org.kde.kglobalaccel",
        "--object-path",
        "/component/glimra",
        "--method",
        "org.kde.kglobalaccel.Component.allShortcutInfos",
      ],
      { allowFail: true },
    );
  }

  // One output's pixels as KWin's ScreenShot2 copies them.
  async grab(name) {
    const file = join(this.runtime, `shot-${name}.ppm`);
    await this.peer.send(`shot ${name} ${file}`);
    return parsePpm(readFileSync(file));
  }

  async pointAt(x, y) {
    await this.peer.send(`move ${x} ${y}`);
    this.pointerOutput = this.outputs.find((p) => x >= p.x && y >= p.y && x < p.x + p.width && y < p.y + p.height);
  }

  // `keys`: names held in order and let go in reverse, e.g. ['Alt', 'Shift', 'a'].
  async press(...keys) {
    for (const k of keys) await this.peer.send(`key ${keyCodes[k]} 1`);
    for (const k of [...keys].reverse()) await this.peer.send(`key ${keyCodes[k]} 0`);
  }

  async drag(x0, y0, x1, y1) {
    await this.pointAt(x0, y0);
    await this.peer.send(`button ${leftButton} 1`);
    for (let i = 1; i <= 8; i++) {
      await this.pointAt(Math.round(x0 + ((x1 - x0) * i) / 8), Math.round(y0 + ((y1 - y0) * i) / 8));
    }
    await this.peer.send(`button ${leftButton} 0`);
  }
}
