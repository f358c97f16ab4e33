// SPDX-License-Identifier: MIT
// A private Wayland desktop for one test file: sway on its headless backend with the pixman
// renderer, headless outputs laid out as asked, each showing a known pattern, a session bus,
// and a wayvnc per output whose virtual pointer and keyboard are the seat's devices. sway
// refuses to run as root, so under root everything here runs as a test user of its own.
// Everything started here is ended by PID.
import { execFile, spawn } from "node:child_process";
import { chownSync, existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { Rfb } from "./rfb.mjs";
import { Session, binary, sleep, waitFor } from "./session.mjs";
import { writePattern } from "./pattern.mjs";

const execFileP = promisify(execFile);
// The test user is made once by `scripts/setup test`, before any file starts; here it is only
// checked, in one line that says what to do.
export async function testUserIds(testUser = "glimra-wayland") {
  if (process.getuid() !== 0) return null;
  const fix = `run scripts/setup test, which makes the Wayland sessions' user ${testUser}`;
  const field = async (flag) => {
    try {
      return Number((await execFileP("id", [flag, testUser])).stdout.trim());
    } catch {
      throw new Error(`the system user ${testUser} is missing: ${fix}`);
    }
  };
  const ids = { uid: await field("-u"), gid: await field("-g") };
  const group = await execFileP("getent", ["group", String(ids.gid)]).catch(() => null);
  if (!group || ids.uid === 0) {
    throw new Error(
      `the system user ${testUser} is half made (uid ${ids.uid}, group ` +
        `${ids.gid} ${group ? "found" : "missing"}): remove it with userdel and ${fix}`,
    );
  }
  return ids;
}

// One PPM's header and pixels.
export function parsePpm(bytes) {
  const text = bytes.subarray(0, 64).toString("latin1");
  const m = text.match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!m) throw new Error("not a PPM");
  return { width: Number(m[1]), height: Number(m[2]), pixels: bytes.subarray(m[0].length) };
}

// PNG bytes as RGB pixels, through ImageMagick.
export async function pngPixels(png) {
  const ppm = await new Promise((resolve, reject) => {
    const child = spawn("convert", ["png:-", "ppm:-"]);
    const chunks = [];
    child.stdout.on("data", (c) => chunks.push(c));
    child.on("error", reject);
    child.on("exit", (code) => (code === 0 ? resolve(Buffer.concat(chunks)) : reject(code)));
    child.stdin.end(png);
  });
  return parsePpm(ppm);
}

// A rectangle of an RGB image, as RGB bytes.
export function cropRgb(image, x, y, w, h) {
  const out = Buffer.alloc(w * h * 3);
  for (let row = 0; row < h; row++) {
    const from = ((y + row) * image.width + x) * 3;
    image.pixels.copy(out, row * w * 3, from, from + w * 3);
  }
  return out;
}

// Where `content`'s top-left corner shows in `screen`: the first point where its first two
// rows begin. The background shows the same pattern from the screen's corner, which a
// window's title bar covers once the window is up: a match there is the background.
export function findContent(screen, content) {
  const probe = 24;
  const same = (sx, sy, cx, cy) => {
    const s = (sy * screen.width + sx) * 3;
    const c = (cy * content.width + cx) * 3;
    return (
      screen.pixels[s] === content.pixels[c] &&
      screen.pixels[s + 1] === content.pixels[c + 1] &&
      screen.pixels[s + 2] === content.pixels[c + 2]
    );
  };
  for (let y = 0; y + 1 < screen.height; y++) {
    for (let x = y === 0 ? 1 : 0; x + probe <= screen.width; x++) {
      let all = true;
      for (let i = 0; i < probe && all; i++) all = same(x + i, y, i, 0) && same(x + i, y + 1, i, 1);
      if (all) return [x, y];
    }
  }
  return null;
}

// A 16 x 16 spot of an RGB image holds more than one colour.
export function varied(image, x, y) {
  const spot = cropRgb(image, x, y, 16, 16);
  return spot.some((v, i) => v !== spot[i % 3]);
}

function findFocused(node) {
  if (node.focused) return node;
  for (const child of [...(node.nodes || []), ...(node.floating_nodes || [])]) {
    const found = findFocused(child);
    if (found) return found;
  }
  return null;
}

export class WaylandSession extends Session {
  constructor() {
    super();
    this.vnc = new Map();
  }

  // Outputs: [[width, height, x, y], ...], named HEADLESS-1, HEADLESS-2, ... in that order.
  // `bar`: swaybar along the bottom, its tray on every output; those rows are not compared.
  async start({ outputs = [[1280, 720, 0, 0]], config = [], bar = false } = {}) {
    this.barHeight = bar ? 24 : 0;
    this.user = await testUserIds();
    const folders = this.makeFolders();
    this.outputs = outputs.map(([width, height, x, y], i) => ({
      name: `HEADLESS-${i + 1}`,
      width,
      height,
      x,
      y,
    }));
    const right = Math.max(...this.outputs.map((o) => o.x + o.width));
    const bottom = Math.max(...this.outputs.map((o) => o.y + o.height));
    // One pattern across the layout, so that each output shows a part of it no other shows.
    this.layout = join(this.dir, "layout.ppm");
    writePattern(this.layout, right, bottom);
    const conf = join(this.dir, "sway.conf");
    writeFileSync(
      conf,
      [
        "xwayland disable",
        "mouse_warping none",
        "focus_follows_mouse no",
        `output HEADLESS-1 mode ${outputs[0][0]}x${outputs[0][1]} position ${outputs[0][2]} ${outputs[0][3]}`,
        ...(bar ? [`bar {\n  position bottom\n  height ${this.barHeight}\n  tray_output *\n}`] : []),
        ...config,
        "",
      ].join("\n"),
    );
    this.own(this.dir);
    this.env = {
      ...folders,
      WLR_BACKENDS: "headless",
      WLR_LIBINPUT_NO_DEVICES: "1",
      WLR_RENDERER: "pixman",
    };
    await this.startBus();
    this.sway = this.spawn("sway", ["-c", conf], { stdio: ["ignore", "ignore", "pipe"] });
    let swayLog = "";
    this.sway.stderr.on("data", (d) => {
      swayLog += d;
    });
    // The compositor's socket, never the lock file beside it.
    const socket = (prefix, suffix) =>
      readdirSync(this.runtime).find((f) => f.startsWith(prefix) && f.endsWith(suffix) && !f.endsWith(".lock"));
    await waitFor("the compositor", () => socket("wayland-", "") && socket("sway-ipc.", ".sock"), {
      timeout: 20000,
    }).catch((e) => {
      throw new Error(`${e.message}: ${swayLog}`);
    });
    this.env.WAYLAND_DISPLAY = socket("wayland-", "");
    this.env.SWAYSOCK = join(this.runtime, socket("sway-ipc.", ".sock"));
    for (const o of this.outputs.slice(1)) {
      await this.swaymsg("create_output");
      await this.swaymsg(`output ${o.name} mode ${o.width}x${o.height} position ${o.x} ${o.y}`);
    }
    await waitFor("the outputs in place", async () => {
      const got = JSON.parse(await this.run("swaymsg", ["-t", "get_outputs", "-r"]));
      return this.outputs.every((o) =>
        got.some(
          (g) =>
            g.name === o.name &&
            g.rect.x === o.x &&
            g.rect.y === o.y &&
            g.rect.width === o.width &&
            g.rect.height === o.height,
        ),
      );
    });
    for (const o of this.outputs) await this.showPattern(o);
    for (const o of this.outputs) await this.startVnc(o);
    return this;
  }

  // Hands a file or a whole folder to the test user.
  own(path) {
    if (!this.user) return;
    chownSync(path, this.user.uid, this.user.gid);
    if (!statSync(path).isDirectory()) return;
    for (const entry of readdirSync(path, { withFileTypes: true, recursive: true })) {
      chownSync(join(entry.path, entry.name), this.user.uid, this.user.gid);
    }
  }

  // Each output shows its part of the layout's pattern, pixel for pixel.
  async showPattern(o) {
    const png = join(this.dir, `${o.name}.png`);
    await execFileP("convert", [this.layout, "-crop", `${o.width}x${o.height}+${o.x}+${o.y}`, "+repage", png]);
    this.own(png);
    o.pixels = cropRgb(parsePpm(readFileSync(this.layout)), o.x, o.y, o.width, o.height);
    await this.swaymsg(`output ${o.name} bg ${png} center`);
    await waitFor(`the pattern on ${o.name}`, async () => (await this.differing(o)) === 0, { timeout: 20000 });
  }

  // Pixels of an output that are not its pattern's, above the bar. The pointer's own image is
  // one small patch of them; the overlay dims them all.
  async differing(o) {
    const { pixels } = await this.grab(o.name);
    const end = (o.height - this.barHeight) * o.width * 3;
    let count = 0;
    for (let i = 0; i < end; i += 3) {
      if (pixels[i] !== o.pixels[i] || pixels[i + 1] !== o.pixels[i + 1] || pixels[i + 2] !== o.pixels[i + 2]) count++;
    }
    return count;
  }

  // The overlay is up on `o`: it dims most of it.
  async overlayOn(o) {
    return (await this.differing(o)) > (o.width * o.height) / 2;
  }

  // Nothing on `o` but its pattern and perhaps the pointer.
  async bare(o) {
    return (await this.differing(o)) <= 64 * 64;
  }

  async startVnc(o) {
    const path = join(this.runtime, `vnc-${o.name}.sock`);
    this.spawn("wayvnc", ["--unix-socket", "--output", o.name, path]);
    await waitFor(`wayvnc on ${o.name}`, () => existsSync(path));
    this.vnc.set(o.name, await Rfb.open(path));
  }

  output(name) {
    return this.outputs.find((o) => o.name === name);
  }

  // Puts the pointer at a point of the layout, through the virtual pointer of its output.
  async pointAt(x, y) {
    const o = this.outputs.find((p) => x >= p.x && y >= p.y && x < p.x + p.width && y < p.y + p.height);
    await this.vnc.get(o.name).pointer(x - o.x, y - o.y);
    this.pointerOutput = o;
  }

  // Keys go to whatever has the keyboard; any virtual keyboard will do.
  get keyboard() {
    return this.vnc.get(this.outputs[0].name);
  }

  // One output's pixels as grim copies them.
  async grab(name) {
    const out = await this.run("grim", ["-t", "ppm", "-o", name, "-"], { encoding: "buffer" });
    return parsePpm(out);
  }

  wrap(cmd, args) {
    if (!this.user) return [cmd, args];
    return [
      "setpriv",
      ["--reuid", String(this.user.uid), "--regid", String(this.user.gid), "--init-groups", "--", cmd, ...args],
    ];
  }

  spawn(cmd, args, options = {}) {
    const [c, a] = this.wrap(cmd, args);
    const child = spawn(c, a, { env: this.env, stdio: "ignore", ...options });
    this.children.push(child);
    return child;
  }

  async run(cmd, args, { allowFail = false, encoding = "utf8" } = {}) {
    const [c, a] = this.wrap(cmd, args);
    try {
      const { stdout } = await execFileP(c, a, { env: this.env, encoding, maxBuffer: 1 << 28 });
      return stdout;
    } catch (e) {
      if (allowFail) return encoding === "buffer" ? Buffer.alloc(0) : "";
      throw e;
    }
  }

  swaymsg(command) {
    return this.run("swaymsg", [command]);
  }

  // The PNG on the clipboard, once there is one.
  clipboardPng() {
    return waitFor("the image on the clipboard", async () => {
      const out = await this.run("wl-paste", ["--no-newline", "--type", "image/png"], {
        allowFail: true,
        encoding: "buffer",
      });
      return out.length > 0 && out;
    });
  }

  // The window sway gives the keyboard, as its tree describes it; null when none has it.
  async focused() {
    return findFocused(JSON.parse(await this.run("swaymsg", ["-t", "get_tree"])));
  }

  async stop() {
    for (const rfb of this.vnc.values()) rfb.close();
    await super.stop();
  }
}

// The real program in a WaylandSession.
export class WaylandGlimra {
  constructor(session) {
    this.session = session;
    this.stderr = "";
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

  // A second start finds the running copy through this socket.
  listening() {
    return waitFor("Glimra to listen", () => existsSync(join(this.session.runtime, "glimra/instance.sock")), {
      timeout: 20000,
    });
  }

  async stop() {
    if (this.child.exitCode === null) this.child.kill("SIGTERM");
    await Promise.race([this.exited, sleep(3000)]);
  }
}
