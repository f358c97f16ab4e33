// The page's state and its coordinate model. Every coordinate kept here is in image
// pixels (physical pixels of the captured monitor) so that an export is pixel-exact.

export const COLORS = ["#ef4444", "#f59e0b", "#22c55e", "#2563eb", "#111827", "#ffffff"];
export const SIZES = [
  { label: "S", w: 2, font: 16, tip: "Thin · 1" },
  { label: "M", w: 4, font: 22, tip: "Medium · 2" },
  { label: "L", w: 7, font: 32, tip: "Thick · 3" },
];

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
  sizeIdx: 1,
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

// The one mapping from a pointer position to the image pixel under it, used by the
// selection, the tools and the magnifier alike.
export function toImg(e) {
  const f = k();
  return { x: Math.round(e.clientX * f), y: Math.round(e.clientY * f) };
}

export function toCss(v) {
  return v / k();
}

export function lw() {
  return SIZES[S.sizeIdx].w * k();
}
