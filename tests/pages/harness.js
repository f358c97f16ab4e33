// SPDX-License-Identifier: MIT
// Shared set-up for page tests: Chromium through playwright-core, the servers and
// a handle on one overlay page that speaks in image pixels.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const { startServers } = require("./server");
const { makeBmp, gradient, flatGrey, decodePng } = require("./images");

const BRIDGE = fs.readFileSync(path.join(__dirname, "fake-bridge.js"), "utf8");

function chromiumArgs() {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return args;
}

// playwright-core starts Chromium on a fresh temporary --user-data-dir of its own.
async function startEnv() {
  const servers = await startServers();
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: chromiumArgs() });
  return {
    servers,
    browser,
    async close() {
      await browser.close();
      await servers.close();
    },
  };
}

const imageCache = new Map();
function bmpOf(w, h, pixel = gradient) {
  const key = `${w}x${h}:${pixel.name}`;
  if (!imageCache.has(key)) imageCache.set(key, makeBmp(w, h, pixel));
  return imageCache.get(key);
}

// Each load in `page` gets the fake bridge before the page's own scripts run.
function installBridge(page, servers) {
  const opts = JSON.stringify({ imageBase: servers.imageBase });
  return page.addInitScript({ content: `${BRIDGE}\ninstallFakeBridge(${opts});` });
}

// Opaque RGBA rows, as the native side hands a frame over in shared memory.
function rgbaOf(w, h, pixel) {
  const bytes = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      bytes.set([...pixel(x, y), 255], (y * w + x) * 4);
    }
  return bytes;
}

// Loads the overlay page with the fake bridge into `page`, emits "capture-ready" and waits
// for `overlay_ready`: the page then shows the frozen image the servers hold, or `shared`
// ({ width, height, rgba }) handed over with every capture as the native side does.
// `answers` ([command, answers] pairs) are scripted before the first capture; `windows` goes
// with every capture as the native side's window list.
async function loadOverlay(page, servers, answers = [], shared = null, windows = undefined) {
  await installBridge(page, servers);
  await page.addInitScript((pairs) => {
    for (const [c, a] of pairs) window.__fake.script(c, a);
  }, answers);
  await page.goto(servers.pageUrl);
  await page.waitForFunction(() => window.__fake.listening("capture-ready") > 0);
  if (shared) {
    await page.evaluate(
      ({ width, height, b64 }) => {
        const text = atob(b64);
        const data = new Uint8ClampedArray(text.length);
        for (let i = 0; i < text.length; i++) data[i] = text.charCodeAt(i);
        window.__sharedFrame = { width, height, data };
      },
      { width: shared.width, height: shared.height, b64: shared.rgba.toString("base64") },
    );
  }
  await new Overlay(page, 1, windows).capture();
}

// Opens the overlay page over a w x h frozen image in a vw x vh viewport; `shared` hands the
// image over with the event, and the image scheme then serves a wrong one.
async function openOverlay(
  env,
  { vw = 1280, vh = 720, w = vw, h = vh, pixel = gradient, answers = [], shared = false, windows } = {},
) {
  env.servers.setImage("glim/frozen", bmpOf(w, h, shared ? flatGrey : pixel));
  const context = await env.browser.newContext({ viewport: { width: vw, height: vh } });
  const page = await context.newPage();
  await loadOverlay(
    page,
    env.servers,
    answers,
    shared ? { width: w, height: h, rgba: rgbaOf(w, h, pixel) } : null,
    windows,
  );
  return new Overlay(page, w / vw, windows);
}

// Opens another page of the program (a file name under src/) with the fake bridge in a
// vw x vh viewport. `answers` ([command, answers] pairs) are scripted before the page's first
// call; `clock` puts the page on Playwright's fake clock from the start.
async function openPage(env, name, { vw = 900, vh = 700, answers = [], clock = false } = {}) {
  const context = await env.browser.newContext({ viewport: { width: vw, height: vh } });
  const page = await context.newPage();
  // Paused from the start, so the page's timers run only as far as the test says.
  if (clock) {
    await page.clock.install({ time: 0 });
    await page.clock.pauseAt(1000);
  }
  await installBridge(page, env.servers);
  await page.addInitScript((pairs) => {
    for (const [c, a] of pairs) window.__fake.script(c, a);
  }, answers);
  await page.goto(new URL(name, env.servers.pageUrl).href);
  return page;
}

class Overlay {
  constructor(page, k, windows) {
    this.page = page;
    this.k = k;
    this.windows = windows;
    this.mouse = page.mouse;
    this.keyboard = page.keyboard;
  }

  close() {
    return this.page.context().close();
  }

  css(v) {
    return v / this.k;
  }

  async capture() {
    const before = await this.count("overlay_ready");
    await this.page.evaluate((windows) => {
      const f = window.__sharedFrame;
      const at = { x: 0, y: 0, width: 1, height: 1, scale: 1, ...(windows === undefined ? {} : { windows }) };
      if (!f) return window.__fake.emit("capture-ready", at);
      // Numbered as the native side numbers them, a fresh copy each time.
      const frame = (window.__frames = (window.__frames || 0) + 1);
      window.__fake.emit("capture-ready", { ...at, frame });
      window.__fake.emit("frozen-frame", { frame, pixels: { width: f.width, height: f.height, data: f.data.slice() } });
    }, this.windows);
    await this.page.waitForFunction(
      (n) => window.__fake.commands().filter((c) => c === "overlay_ready").length > n,
      before,
    );
  }

  count(command) {
    return this.page.evaluate((c) => window.__fake.commands().filter((x) => x === c).length, command);
  }
  commands() {
    return this.page.evaluate(() => window.__fake.commands());
  }
  script(command, answers) {
    return this.page.evaluate(([c, a]) => window.__fake.script(c, a), [command, answers]);
  }
  emit(event) {
    return this.page.evaluate((e) => window.__fake.emit(e, null), event);
  }

  // What the page shows of its state: the phase by its hint, bars and size tag, the
  // selection by the stage's accessible name, the marked buttons and the undo buttons.
  state() {
    return this.page.evaluate(() => {
      const el = (id) => document.getElementById(id);
      const on = (attr) => document.querySelector(`[data-${attr}].on`)?.dataset[attr];
      const m = /^Selected area (\d+), (\d+), (\d+) \u00d7 (\d+)$/.exec(el("stage").getAttribute("aria-label"));
      const phase = !el("hint").hidden ? "idle" : !el("toolbar").hidden ? "selected" : "selecting";
      return {
        phase,
        sel: m ? { x: +m[1], y: +m[2], w: +m[3], h: +m[4] } : null,
        tool: on("tool"),
        sizeIdx: Number(on("size")),
        color: on("color"),
        textOpen: !el("text-input").hidden,
        canUndo: !el("undo").disabled,
        canRedo: !el("redo").disabled,
      };
    });
  }

  // Resolves after the page's next frame, when coalesced moves have been painted.
  frame() {
    return this.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }

  // Pointer helpers in image pixels.
  async move(x, y) {
    await this.mouse.move(this.css(x), this.css(y));
    await this.frame();
  }
  async drag(points, { shift = false } = {}) {
    if (shift) await this.keyboard.down("Shift");
    await this.move(...points[0]);
    await this.mouse.down();
    for (const p of points.slice(1)) await this.move(...p);
    await this.mouse.up();
    if (shift) await this.keyboard.up("Shift");
  }
  async click(x, y) {
    await this.move(x, y);
    await this.mouse.down();
    await this.mouse.up();
  }
  select(x, y, w, h) {
    return this.drag([
      [x, y],
      [x + w / 2, y + h / 2],
      [x + w, y + h],
    ]);
  }

  // Leaves a fresh idle page on the same image, as after a finished capture.
  async resetPage() {
    await this.emit("overlay-hidden");
    await this.capture();
  }

  // The last raw body sent with `command`, decoded.
  async lastPng(command = "copy_image") {
    const calls = await this.page.evaluate(() => window.__fake.exportCalls());
    const call = calls.filter((c) => c.command === command).pop();
    if (!call || !call.raw) throw new Error(`no raw ${command} call`);
    return decodePng(Buffer.from(call.raw, "base64"));
  }

  // The export as a copy would send it, with the page left as it is (the native side
  // answered without hiding the overlay).
  async peekPng() {
    await this.script("copy_image", [{ hide: false, value: null }]);
    const png = await this.copyPng();
    await this.page.waitForFunction(() => window.__fake.commands().length > 0); // the answer has settled
    return png;
  }

  async copyPng() {
    const before = await this.count("copy_image");
    await this.keyboard.press("Control+c");
    await this.page.waitForFunction(
      (n) => window.__fake.commands().filter((c) => c === "copy_image").length > n,
      before,
    );
    return this.lastPng();
  }

  // Undoes everything and counts the steps: the number of annotations present, redone after.
  async objectCount() {
    let n = 0;
    while ((await this.state()).canUndo) {
      await this.keyboard.press("Control+z");
      n++;
    }
    for (let i = 0; i < n; i++) await this.keyboard.press("Control+y");
    return n;
  }

  // The screen as the user sees it, in CSS pixels.
  async screen() {
    return decodePng(await this.page.screenshot());
  }

  visible(id) {
    return this.page.evaluate((i) => !document.getElementById(i).hidden, id);
  }
  text(id) {
    return this.page.evaluate((i) => document.getElementById(i).textContent, id);
  }
  box(id) {
    return this.page.evaluate((i) => {
      const r = document.getElementById(i).getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    }, id);
  }
}

module.exports = { startEnv, loadOverlay, openOverlay, openPage, bmpOf };
