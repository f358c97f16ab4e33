// SPDX-License-Identifier: MIT
// A private desktop for one test file: Xvfb (-noreset), Openbox with our own configuration, a
// session bus, and fresh HOME / XDG folders. Everything started here is ended by PID.
import { spawn, execFile } from "node:child_process";
import { existsSync, mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const binary = process.env.GLIMRA_BINARY || join(root, "build/ci/native/glimra");
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(what, check, { timeout = 10000, every = 50 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(every);
  }
}

function readLine(stream) {
  return new Promise((resolveLine, reject) => {
    let text = "";
    stream.on("data", (chunk) => {
      text += chunk;
      const nl = text.indexOf("\n");
      if (nl >= 0) resolveLine(text.slice(0, nl).trim());
    });
    stream.on("end", () => reject(new Error("stream ended before a line")));
  });
}

export class Session {
  constructor() {
    this.children = [];
    this.dir = mkdtempSync(join(tmpdir(), "glimra-e2e-"));
  }

  // Monitors: e.g. [[1280, 1440, 0, 0], [1280, 1440, 1280, 0]] on a 2560x1440 screen.
  // `wm`: Openbox (true), none (false), or a function that starts a desktop of its own once
  // the display, the bus and the monitors are up (`before` runs just ahead of it).
  // `output`: the monitor that holds Xvfb's one output (GTK sees only that one).
  async start({ width = 2560, height = 1440, monitors = null, output = 0, wm = true, before = async () => {} } = {}) {
    const folders = this.makeFolders();
    const display = await this.startXvfb(width, height);
    this.env = { ...folders, DISPLAY: `:${display}`, GDK_BACKEND: "x11" };
    await this.startBus();
    for (const [i, [w, h, x, y]] of (monitors || []).entries()) {
      await this.run("xrandr", [
        "--setmonitor",
        `M${i}`,
        `${w}/338x${h}/381+${x}+${y}`,
        i === output ? "screen" : "none",
      ]);
    }
    await before(this);
    if (typeof wm === "function") {
      await wm(this);
    } else if (wm) {
      this.spawn("openbox", ["--config-file", join(root, "scripts/openbox-rc.xml")]);
    }
    if (wm) await this.windowManagerUp();
    return this;
  }

  async windowManagerUp() {
    await waitFor(
      "the window manager",
      async () =>
        (await this.run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { allowFail: true })).includes("window id"),
      { timeout: 20000 },
    );
  }

  // Fresh HOME and XDG folders under the session's folder; the environment that names them.
  makeFolders() {
    this.runtime = join(this.dir, "runtime");
    this.home = join(this.dir, "home");
    mkdirSync(this.runtime, { mode: 0o700 });
    for (const d of ["Pictures", ".config", ".local/state", ".cache"]) {
      mkdirSync(join(this.home, d), { recursive: true });
    }
    writeFileSync(join(this.home, ".config/user-dirs.dirs"), 'XDG_PICTURES_DIR="$HOME/Pictures"\n');
    const env = {
      PATH: process.env.PATH,
      HOME: this.home,
      XDG_RUNTIME_DIR: this.runtime,
      XDG_CONFIG_HOME: join(this.home, ".config"),
      XDG_STATE_HOME: join(this.home, ".local/state"),
      XDG_CACHE_HOME: join(this.home, ".cache"),
      NO_AT_BRIDGE: "1",
      LANG: "C.UTF-8",
    };
    if (process.env.ASAN_OPTIONS) env.ASAN_OPTIONS = process.env.ASAN_OPTIONS;
    return env;
  }

  // A session bus of the session's own, named in the environment.
  async startBus() {
    const bus = this.spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let said = "";
    bus.stderr.on("data", (d) => {
      said += d;
    });
    this.env.DBUS_SESSION_BUS_ADDRESS = await readLine(bus.stdout).catch(() => {
      const why = said.trim().split("\n").pop() || `exit ${bus.exitCode ?? bus.signalCode}`;
      throw new Error(`the session bus did not start: ${why}`);
    });
  }

  // A display number of our own choosing, never whatever Xvfb would pick (it once took :0).
  // A number already taken makes Xvfb end before it says it is ready; then another is chosen.
  async startXvfb(width, height) {
    for (let attempt = 0; attempt < 10; attempt++) {
      const n = 200 + Math.floor(Math.random() * 700);
      if (existsSync(`/tmp/.X${n}-lock`) || existsSync(`/tmp/.X11-unix/X${n}`)) continue;
      const xvfb = spawn(
        "Xvfb",
        [`:${n}`, "-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-noreset", "-nolisten", "tcp"],
        { stdio: ["ignore", "ignore", "ignore", "pipe"] },
      );
      this.children.push(xvfb);
      const said = await readLine(xvfb.stdio[3]).catch(() => "");
      if (said === String(n)) return said;
    }
    throw new Error("no free X display");
  }

  spawn(cmd, args, options = {}) {
    const child = spawn(cmd, args, { env: this.env, stdio: "ignore", ...options });
    this.children.push(child);
    return child;
  }

  async run(cmd, args, { allowFail = false, encoding = "utf8" } = {}) {
    try {
      const { stdout } = await run(cmd, args, { env: this.env, encoding, maxBuffer: 1 << 28 });
      return stdout;
    } catch (e) {
      if (allowFail) return "";
      throw e;
    }
  }

  async stop() {
    for (const child of this.children.reverse()) {
      if (child.exitCode === null && child.signalCode === null) {
        const gone = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await Promise.race([gone, sleep(3000)]);
        if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
      }
    }
    // WebKit's helper processes may still be writing caches for a moment after Glimra ends.
    for (let attempt = 0; ; attempt++) {
      try {
        rmSync(this.dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        return;
      } catch (e) {
        if (attempt === 10) throw e;
        await sleep(500);
      }
    }
  }
}
