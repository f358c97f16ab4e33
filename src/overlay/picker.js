// SPDX-License-Identifier: MIT
// Any colour: a popover of our own with a saturation/brightness area, a hue strip and
// the colours chosen earlier in this session; while it is open a click on the frozen
// image takes the colour of the pixel there, as the magnifier reads it out.
import { $, show } from "../lib/dom.js";
import { S, COLORS } from "./state.js";
import { hexHsv, hsvHex } from "./colour.js";
import { pixelHex, updateLoupe } from "./magnifier.js";
import { setColor, setTool } from "./controls.js";

const RECENT_MAX = 8;
const GAP = 8;
const MARGIN = 4;
const pop = $("picker");
const sv = $("picker-sv");
const hue = $("picker-hue");
const more = $("more-colors");
const recent = []; // newest first; lives as long as the page, that is the program's run
let hsv = { h: 0, s: 1, v: 1 };

export const pickerOpen = () => !pop.hidden;

function paintSv() {
  const c = sv.getContext("2d");
  const { width: w, height: h } = sv;
  c.fillStyle = hsvHex({ h: hsv.h, s: 1, v: 1 });
  c.fillRect(0, 0, w, h);
  const white = c.createLinearGradient(0, 0, w, 0);
  white.addColorStop(0, "#fff");
  white.addColorStop(1, "rgba(255,255,255,0)");
  c.fillStyle = white;
  c.fillRect(0, 0, w, h);
  const black = c.createLinearGradient(0, 0, 0, h);
  black.addColorStop(0, "rgba(0,0,0,0)");
  black.addColorStop(1, "#000");
  c.fillStyle = black;
  c.fillRect(0, 0, w, h);
  ring(c, hsv.s * w, (1 - hsv.v) * h);
}

function paintHue() {
  const c = hue.getContext("2d");
  const { width: w, height: h } = hue;
  const g = c.createLinearGradient(0, 0, w, 0);
  for (let i = 0; i <= 6; i++) g.addColorStop(i / 6, hsvHex({ h: i * 60, s: 1, v: 1 }));
  c.fillStyle = g;
  c.fillRect(0, 0, w, h);
  ring(c, (hsv.h / 360) * w, h / 2);
}

function ring(c, x, y) {
  c.lineWidth = 2;
  c.strokeStyle = "#fff";
  c.beginPath();
  c.arc(x, y, 5, 0, Math.PI * 2);
  c.stroke();
}

function paintRecent() {
  const box = $("picker-recent");
  box.replaceChildren(
    ...recent.map((c) => {
      const b = document.createElement("button");
      b.dataset.color = c;
      b.style.background = c;
      b.setAttribute("aria-label", c);
      b.classList.toggle("on", c === S.color);
      b.addEventListener("click", () => choose(c));
      return b;
    }),
  );
}

function markMore() {
  $("picker-swatch").style.background = S.color;
  $("picker-hex").textContent = S.color.toUpperCase();
}

function remember(c) {
  if (COLORS.includes(c)) return;
  const at = recent.indexOf(c);
  if (at >= 0) recent.splice(at, 1);
  recent.unshift(c);
  recent.length = Math.min(recent.length, RECENT_MAX);
}

function choose(c) {
  setColor(c);
  markMore();
  paintRecent();
}

function fromHsv() {
  setColor(hsvHex(hsv));
  markMore();
  paintSv();
  paintHue();
}

// A press and drag on one of the two canvases, in its own pixels, held to its edges.
function track(el, apply) {
  const at = (e) => {
    const r = el.getBoundingClientRect();
    const fx = Math.min(1, Math.max(0, (e.clientX - r.left) / r.width));
    const fy = Math.min(1, Math.max(0, (e.clientY - r.top) / r.height));
    apply(fx, fy);
    fromHsv();
  };
  el.addEventListener("pointerdown", (e) => {
    if (e.button !== 0) return;
    el.setPointerCapture(e.pointerId);
    at(e);
  });
  el.addEventListener("pointermove", (e) => {
    if (el.hasPointerCapture(e.pointerId)) at(e);
  });
}

const overlaps = (a, b) => a.x < b.right && b.left < a.x + a.w && a.y < b.bottom && b.top < a.y + a.h;
const onScreen = (r) =>
  r.x >= MARGIN && r.y >= MARGIN && r.x + r.w <= innerWidth - MARGIN && r.y + r.h <= innerHeight - MARGIN;

// Next to the toolbar, at the swatch where it can; never over either bar, whose buttons
// stay at hand while a colour is being picked.
function place() {
  const b = more.getBoundingClientRect();
  const bar = $("toolbar").getBoundingClientRect();
  const acts = $("actions").getBoundingClientRect();
  const w = pop.offsetWidth,
    h = pop.offsetHeight;
  const ys = [bar.bottom + GAP, bar.top - h - GAP, MARGIN, innerHeight - h - MARGIN];
  const xs = [b.left + b.width / 2 - w / 2, acts.left - w - GAP, acts.right + GAP, innerWidth - w - MARGIN, MARGIN];
  const places = ys.flatMap((y) => xs.map((x) => ({ x, y, w, h })));
  const free = places.find((r) => onScreen(r) && !overlaps(r, acts) && !overlaps(r, bar)) || places[0];
  pop.style.left = Math.min(Math.max(MARGIN, free.x), innerWidth - w - MARGIN) + "px";
  pop.style.top = Math.min(Math.max(MARGIN, free.y), innerHeight - h - MARGIN) + "px";
}

export function openPicker() {
  hsv = hexHsv(S.color);
  show(pop, true);
  more.setAttribute("aria-expanded", "true");
  paintSv();
  paintHue();
  paintRecent();
  markMore();
  place();
}

// A colour made here is one of the recent ones from now on.
export function closePicker() {
  if (!pickerOpen()) return;
  remember(S.color);
  show(pop, false);
  updateLoupe(null, false); // it stood for the eyedropper
  more.setAttribute("aria-expanded", "false");
}

// A tool chosen, by key or button, goes on to drawing with the colour chosen: the press
// that follows draws instead of taking a colour.
export function chooseTool(t) {
  closePicker();
  setTool(t);
}

// The eyedropper: the pixel under an image point becomes the colour.
export function pickAt(p) {
  choose(pixelHex(p).toLowerCase());
  closePicker();
}

export function wirePicker() {
  more.addEventListener("click", () => (pickerOpen() ? closePicker() : openPicker()));
  pop.addEventListener("pointerdown", (e) => e.stopPropagation());
  track(sv, (fx, fy) => {
    hsv.s = fx;
    hsv.v = 1 - fy;
  });
  track(hue, (fx) => {
    hsv.h = Math.min(359.9, fx * 360);
  });
}
