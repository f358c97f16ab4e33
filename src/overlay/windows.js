// SPDX-License-Identifier: MIT
// The windows the native side saw on the frozen monitor, in image pixels, topmost first.
// Before a selection the one under the pointer is outlined (its frame, or with Shift its
// client area), a click without a drag selects exactly that, and Ctrl+A the whole monitor.
import { $, show } from "../lib/dom.js";
import { S, toCss } from "./state.js";
import { clampSel } from "./geometry.js";
import { render } from "./render.js";
import { placeBars, hideBars } from "./bars.js";
import { updateLoupe } from "./magnifier.js";

const outline = $("window-outline");
let windows = [];
let pointer = null; // the last idle pointer position, for Shift pressed while it rests

const whole = (v) => Number.isInteger(v) && v >= 0;

// The payload's [x, y, w, h] lists; anything else is left out.
function rectOf(list) {
  if (!Array.isArray(list) || list.length !== 4 || !list.every(whole)) return null;
  const [x, y, w, h] = list;
  return w > 0 && h > 0 ? { x, y, w, h } : null;
}

export function setWindows(list) {
  windows = [];
  pointer = null;
  if (!Array.isArray(list)) return;
  for (const w of list) {
    const frame = rectOf(w && w.frame);
    if (frame) windows.push({ frame, client: rectOf(w.client) || frame });
  }
}

// Half-open: the pixel right of a window's last column is no longer the window's.
const covers = (r, p) => r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;

// The topmost window whose frame holds the point decides; Shift takes its client area.
export function windowAt(p, clientOnly) {
  const w = windows.find((win) => covers(win.frame, p));
  if (!w) return null;
  return clampSel(clientOnly ? w.client : w.frame);
}

export function hideOutline() {
  show(outline, false);
}

export function outlineAt(p, clientOnly) {
  pointer = p;
  const r = S.phase === "idle" && p ? windowAt(p, clientOnly) : null;
  show(outline, !!r);
  if (!r) return;
  Object.assign(outline.style, {
    left: toCss(r.x) + "px",
    top: toCss(r.y) + "px",
    width: toCss(r.w) + "px",
    height: toCss(r.h) + "px",
  });
}

// Shift pressed or let go while the pointer rests changes what is outlined.
export function shiftChanged(held) {
  if (S.img && S.phase === "idle" && pointer) outlineAt(pointer, held);
}

// Takes `r` as the finished selection, as a drag that ended there would.
export function selectRect(r) {
  S.sel = clampSel(r);
  S.anchor = null;
  S.phase = "selected";
  hideOutline();
  show($("hint"), false);
  updateLoupe(null, false);
  hideBars();
  render();
  placeBars();
}

export function selectMonitor() {
  if (S.img) selectRect({ x: 0, y: 0, w: S.W, h: S.H });
}
