// SPDX-License-Identifier: MIT
// Where the toolbar, the action bar and the size tag go around the selection.
// Each has a list of places, the first being the usual one; each takes the first
// place that is wholly on screen and clear of what was placed before it. Bars come
// first (they hold the controls), the small tag last. When no place is free, the
// usual one stays, held on screen.
import { $, show } from "../lib/dom.js";
import { S, toCss } from "./state.js";
import { clamp } from "./geometry.js";

const GAP = 8;
const MARGIN = 4;
const toolbar = $("toolbar");
const actions = $("actions");
const sizeTag = $("size-tag");

export function hideBars() {
  show(toolbar, false);
  show(actions, false);
}

const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

function onScreen(r) {
  return (
    r.x >= MARGIN &&
    r.y >= MARGIN &&
    r.x + r.w <= window.innerWidth - MARGIN &&
    r.y + r.h <= window.innerHeight - MARGIN
  );
}

// Holds a rectangle on screen; when it is wider than the screen its left end wins.
function held(r) {
  return {
    ...r,
    x: clamp(r.x, MARGIN, window.innerWidth - r.w - MARGIN),
    y: clamp(r.y, MARGIN, window.innerHeight - r.h - MARGIN),
  };
}

function pick(places, taken) {
  const free = places.find((p) => onScreen(p) && !taken.some((t) => overlaps(p, t)));
  return free || held(places[0]);
}

function put(el, r) {
  el.style.left = r.x + "px";
  el.style.top = r.y + "px";
}

function selectionCss() {
  const { sel } = S;
  return { x: toCss(sel.x), y: toCss(sel.y), w: toCss(sel.w), h: toCss(sel.h) };
}

function toolbarPlaces(r, w, h) {
  const x = clamp(r.x + r.w - w, MARGIN, window.innerWidth - w - MARGIN); // right-aligned
  const ys = [r.y + r.h + GAP, r.y - h - GAP, r.y + r.h - h - GAP, r.y + GAP, window.innerHeight - h - MARGIN, MARGIN];
  return ys.map((y) => ({ x, y, w, h }));
}

function actionPlaces(r, w, h, bar) {
  const xs = [r.x + r.w + GAP, r.x - w - GAP, r.x + r.w - w - GAP, r.x + GAP, window.innerWidth - w - MARGIN];
  const bottom = clamp(r.y + r.h - h, MARGIN, window.innerHeight - h - MARGIN);
  const ys = [bottom, bar.y - h - GAP, bar.y + bar.h + GAP, clamp(r.y, MARGIN, window.innerHeight - h - MARGIN)];
  return xs.flatMap((x) => ys.map((y) => ({ x, y, w, h })));
}

// Above the top-left corner; inside it only where the tag covers little of the area;
// at worst next to a bar.
function tagPlaces(r, w, h, taken) {
  const x = clamp(r.x, MARGIN, window.innerWidth - w - MARGIN);
  const top = clamp(r.y, MARGIN, window.innerHeight - h - MARGIN);
  const inside = { x, y: r.y + 4, w, h };
  const roomy = r.w >= 3 * w && r.h >= 3 * h;
  return [
    { x, y: r.y - 26, w, h },
    ...(roomy ? [inside] : []),
    { x: r.x - w - GAP, y: top, w, h },
    { x: r.x + r.w + GAP, y: top, w, h },
    { x, y: r.y + r.h + 4, w, h },
    ...taken.flatMap((t) => [
      { x, y: t.y + t.h + 4, w, h },
      { x, y: t.y - h - 4, w, h },
    ]),
    inside,
  ];
}

function measure(el) {
  const { width, height } = el.getBoundingClientRect(); // fractional, unlike offsetWidth
  return [width, height];
}

function barRects() {
  return !toolbar.hidden && !actions.hidden ? [rectOf(toolbar), rectOf(actions)] : [];
}

function rectOf(el) {
  const [w, h] = measure(el);
  return { x: parseFloat(el.style.left), y: parseFloat(el.style.top), w, h };
}

export function placeSizeTag() {
  const r = selectionCss();
  const [w, h] = measure(sizeTag);
  const taken = barRects();
  put(sizeTag, pick(tagPlaces(r, w, h, taken), taken));
}

export function placeBars() {
  const r = selectionCss();
  show(toolbar, true);
  show(actions, true);
  const bar = pick(toolbarPlaces(r, ...measure(toolbar)), []);
  put(toolbar, bar);
  toolbar.classList.toggle("tips-below", bar.y < 50);
  put(actions, pick(actionPlaces(r, ...measure(actions), bar), [bar]));
  placeSizeTag();
}
