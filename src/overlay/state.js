// SPDX-License-Identifier: MIT
// The page's state and its coordinate model. Every coordinate kept here is in image
// pixels (physical pixels of the captured monitor) so that an export is pixel-exact.

export const COLORS = ["#ef4444", "#f59e0b", "#22c55e", "#2563eb", "#111827", "#ffffff"];
export const SIZES = [
  { label: "S", w: 2, font: 16, tip: "Thin · 1" },
  { label: "M", w: 4, font: 22, tip: "Medium · 2" },
  { label: "L", w: 7, font: 32, tip: "Thick · 3" },
];
// The stroke widths the wheel steps through, in CSS pixels: the named sizes and the
// ones between and beyond them.
export const WIDTHS = [1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24];
// Fill of boxes and ellipses: the stroke colour, light enough to read what lies under it.
export const FILL_ALPHA = 0.35;

export const S = {
  img: null, // the frozen image, replaced only when a new one has loaded
  srcCtx: null, // readable copy, for pixel colours (made on first use, copies.js)
  pixCanvas: null, // pixelated copy, for the blur (likewise)
  W: 0,
  H: 0,
  phase: "idle", // "idle", "selecting" or "selected"
  sel: null, // {x, y, w, h}
  anchor: null,
  drag: null, // {mode: "move" | "resize", handle, start, orig}
  tool: "move",
  color: COLORS[0],
  width: SIZES[1].w, // stroke width in CSS pixels; a named size or a wheel step
  fill: false, // boxes and ellipses filled
  objects: [],
  redoStack: [],
  draft: null,
  textAt: null,
  busy: false,
};

// Image pixels per CSS pixel; the same on both axes.
export function k() {
  return S.W > 0 ? S.W / window.innerWidth : 1;
}

// Pointer positions in image pixels as the native side saw them, the latest few per kind
// of event. WebKitGTK gives the page whole CSS pixels, so at a fractional scale the pixel
// under the pointer is lost; the native side tells it just before each event.
const TOLD_KEPT = 8;
const told = { pointerdown: [], pointermove: [], pointerup: [] };
const KINDS = { down: "pointerdown", move: "pointermove", up: "pointerup" };

export function tellPointer({ kind, x, y, cx, cy }) {
  const list = told[KINDS[kind]];
  if (!list || !Number.isFinite(x) || !Number.isFinite(y)) return;
  const exact = Number.isFinite(cx) && Number.isFinite(cy);
  list.push(exact ? { x, y, cx, cy } : { x, y });
  if (list.length > TOLD_KEPT) list.shift();
}

export function forgetPointer() {
  for (const list of Object.values(told)) list.length = 0;
}

// The one mapping from a pointer position to the image pixel under it, used by the
// selection, the tools and the magnifier alike. A told position counts only where it lies
// within a CSS pixel of the event's own: the engine may still hold this event back while
// later moves are told, and a page without the native side (Chromium) is told nothing and
// has fractional coordinates of its own. Where the told pixels are not the image's (a
// fractional scale drawn at a whole one), the told unrounded CSS position gives them.
export function toImg(e) {
  const f = k();
  const list = told[e.type] || [];
  for (let i = list.length - 1; i >= 0; i--) {
    const p = list[i];
    if (Math.abs(p.x / f - e.clientX) < 1 && Math.abs(p.y / f - e.clientY) < 1) return { x: p.x, y: p.y };
    if (p.cx !== undefined && Math.abs(p.cx - e.clientX) < 1 && Math.abs(p.cy - e.clientY) < 1) {
      return { x: Math.round(p.cx * f), y: Math.round(p.cy * f) };
    }
  }
  return { x: Math.round(e.clientX * f), y: Math.round(e.clientY * f) };
}

export function toCss(v) {
  return v / k();
}

// The named size the current width is, or -1 between them.
export function sizeIdx() {
  return SIZES.findIndex((s) => s.w === S.width);
}

// Font size for a stroke width: through the named sizes' own, straight on beyond them.
export function fontFor(w) {
  const above = SIZES.findIndex((s) => s.w >= w);
  const i = Math.max(1, above < 0 ? SIZES.length - 1 : above);
  const a = SIZES[i - 1],
    b = SIZES[i];
  return a.font + ((w - a.w) * (b.font - a.font)) / (b.w - a.w);
}

export function lw() {
  return S.width * k();
}
