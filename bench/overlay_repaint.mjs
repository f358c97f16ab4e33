// SPDX-License-Identifier: MIT
// Repaint cost of the overlay page per pointer move, at 1920x1080 and 3840x2160,
// with ten annotations and a blur inside a large selection. Prints figures only.
//   node bench/overlay_repaint.mjs
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { startEnv, loadOverlay } = require("../tests/pages/harness.js");
const { makeBmp, gradient } = require("../tests/pages/images.js");
const MOVES = 240;
const ANNOTATIONS = 10; // what annotate() draws besides the blur


// Ten annotations and a blur, placed in viewport fractions so both sizes get the same scene.
async function annotate(page, vw, vh) {
  const at = (fx, fy) => [fx * vw, fy * vh];
  const stroke = async (key, pts) => {
    await page.keyboard.press(key);
    await page.mouse.move(...at(...pts[0]));
    await page.mouse.down();
    for (const p of pts.slice(1)) await page.mouse.move(...at(...p), { steps: 8 });
    await page.mouse.up();
  };
  const click = async (key, p) => { await page.keyboard.press(key); await page.mouse.click(...at(...p)); };
  await stroke("p", [[0.15, 0.2], [0.3, 0.35], [0.2, 0.5], [0.35, 0.6]]);
  await stroke("h", [[0.15, 0.7], [0.45, 0.72]]);
  await stroke("l", [[0.5, 0.2], [0.7, 0.3]]);
  await stroke("a", [[0.5, 0.4], [0.65, 0.5]]);
  await stroke("a", [[0.8, 0.8], [0.7, 0.65]]);
  await stroke("r", [[0.55, 0.55], [0.8, 0.75]]);
  await click("n", [0.2, 0.8]);
  await click("n", [0.3, 0.8]);
  for (const [p, words] of [[[0.4, 0.15], "Release notes"], [[0.6, 0.8], "Check this value"]]) {
    await click("t", p);
    await page.keyboard.type(words);
    await page.keyboard.press("Enter");
  }
  await stroke("b", [[0.72, 0.15], [0.85, 0.4]]);
}

// Dispatches pointer moves inside the page and times what each costs: the handler run
// plus the work of the frame it asks for (the page coalesces moves into one repaint per
// animation frame). A frame callback queued before the move and one queued after it
// bracket the page's own; the second flushes every canvas with a one-pixel read so
// deferred drawing is paid inside the measurement. The next move waits for that frame.
function timeMoves(page, moves, from, to, shiftKey = false) {
  return page.evaluate(async ([n, a, b, shift]) => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    const canvases = [...document.querySelectorAll("canvas")];
    const times = [];
    for (let i = 0; i < n; i++) {
      const f = (i % 60) / 60;
      const ev = new PointerEvent("pointermove", {
        clientX: a[0] + (b[0] - a[0]) * f, clientY: a[1] + (b[1] - a[1]) * f, pointerId: 1, bubbles: true, shiftKey: shift,
      });
      const opened = frame();
      const t0 = performance.now();
      window.dispatchEvent(ev);
      const handler = performance.now() - t0;
      const closed = new Promise((resolve) => requestAnimationFrame(() => {
        for (const c of canvases) c.getContext("2d").getImageData(0, 0, 1, 1);
        resolve(performance.now());
      }));
      const [start, end] = await Promise.all([opened, closed]);
      times.push(handler + (end - start));
    }
    return times;
  }, [moves, from, to, shiftKey]);
}

function stats(times) {
  const s = [...times].sort((x, y) => x - y);
  const mean = s.reduce((x, y) => x + y, 0) / s.length;
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return `mean ${mean.toFixed(2)} ms, p50 ${q(0.5).toFixed(2)} ms, p95 ${q(0.95).toFixed(2)} ms`;
}

async function scenario(browser, servers, { w, h, vw, vh, scale }) {
  servers.setImage("glim/frozen", makeBmp(w, h, gradient));
  const context = await browser.newContext({ viewport: { width: vw, height: vh }, deviceScaleFactor: scale });
  const page = await context.newPage();
  await loadOverlay(page, servers);
  // A selection over most of the screen: the worst case for the repaint.
  await page.mouse.move(vw * 0.05, vh * 0.05);
  await page.mouse.down();
  await page.mouse.move(vw * 0.95, vh * 0.95, { steps: 5 });
  await page.mouse.up();
  await annotate(page, vw, vh);
  const label = `${w}x${h} (viewport ${vw}x${vh} at device scale ${scale}, ${ANNOTATIONS} annotations and a blur)`;

  // Resizing the selection by its bottom-right handle.
  await page.keyboard.press("v");
  await page.mouse.move(vw * 0.95, vh * 0.95);
  await page.mouse.down();
  const resize = await timeMoves(page, MOVES, [vw * 0.95, vh * 0.95], [vw * 0.9, vh * 0.9]);
  await page.mouse.up();

  // Moving the whole selection.
  await page.mouse.move(vw * 0.5, vh * 0.5);
  await page.mouse.down();
  const move = await timeMoves(page, MOVES, [vw * 0.5, vh * 0.5], [vw * 0.47, vh * 0.48]);
  await page.mouse.up();

  // Drawing a pen stroke: the draft grows by one point per move.
  await page.keyboard.press("p");
  await page.mouse.move(vw * 0.4, vh * 0.4);
  await page.mouse.down();
  const pen = await timeMoves(page, MOVES, [vw * 0.4, vh * 0.4], [vw * 0.6, vh * 0.5]);
  await page.mouse.up();

  // An arrow draft snapped to 45 degrees with Shift held.
  await page.keyboard.press("a");
  await page.mouse.move(vw * 0.3, vh * 0.3);
  await page.mouse.down();
  await page.keyboard.down("Shift");
  const arrow = await timeMoves(page, MOVES, [vw * 0.3, vh * 0.3], [vw * 0.7, vh * 0.6], true);
  await page.keyboard.up("Shift");
  await page.mouse.up();

  console.log(label);
  console.log(`  resize drag, per move:            ${stats(resize)}`);
  console.log(`  moving the selection, per move:   ${stats(move)}`);
  console.log(`  pen stroke, per move:             ${stats(pen)}`);
  console.log(`  arrow with Shift, per move:       ${stats(arrow)}`);
  await context.close();
}

const env = await startEnv();
const { servers, browser } = env;
try {
  console.log(`overlay repaint per pointer move, ${MOVES} moves each (60 moves/s leaves 16.7 ms); Chromium ${browser.version()}`);
  console.log("(handler run plus the frame's canvas raster, software rendering; the compositor's scaling to the screen is not included)");
  await scenario(browser, servers, { w: 1920, h: 1080, vw: 1920, vh: 1080, scale: 1 });
  await scenario(browser, servers, { w: 3840, h: 2160, vw: 1920, vh: 1080, scale: 2 });
  await scenario(browser, servers, { w: 3840, h: 2160, vw: 3840, vh: 2160, scale: 1 });
} finally {
  await env.close();
}
