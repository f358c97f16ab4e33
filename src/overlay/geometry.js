// SPDX-License-Identifier: MIT
// Rectangles in image pixels: normalising, clamping to the image, hit tests.
import { S, k } from "./state.js";

// When the range is empty (a bar wider than the screen) the low end wins.
export const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

export function norm(r) {
  return { x: Math.min(r.x, r.x + r.w), y: Math.min(r.y, r.y + r.h), w: Math.abs(r.w), h: Math.abs(r.h) };
}

export function boxOf(o) {
  return norm({ x: o.x1, y: o.y1, w: o.x2 - o.x1, h: o.y2 - o.y1 });
}

export function clampSel(r) {
  const x = clamp(r.x, 0, S.W - 1);
  const y = clamp(r.y, 0, S.H - 1);
  return { x, y, w: Math.max(1, Math.min(r.w, S.W - x)), h: Math.max(1, Math.min(r.h, S.H - y)) };
}

// The pointer cannot stand past the last pixel, so a drag that reaches the last
// column or row takes it in.
export function reachEdge(p) {
  return { x: p.x >= S.W - 1 ? S.W : p.x, y: p.y >= S.H - 1 ? S.H : p.y };
}

export function inside(p, r) {
  return !!r && r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

export function handlesOf(r) {
  const { x, y, w, h } = r;
  return [
    { id: "nw", x, y },
    { id: "n", x: x + w / 2, y },
    { id: "ne", x: x + w, y },
    { id: "w", x, y: y + h / 2 },
    { id: "e", x: x + w, y: y + h / 2 },
    { id: "sw", x, y: y + h },
    { id: "s", x: x + w / 2, y: y + h },
    { id: "se", x: x + w, y: y + h },
  ];
}

export function hitHandle(p) {
  if (!S.sel) return null;
  const d = 9 * k();
  const h = handlesOf(S.sel).find((q) => Math.abs(q.x - p.x) <= d && Math.abs(q.y - p.y) <= d);
  return h ? h.id : null;
}

export function union(a, b) {
  if (!a) return b;
  if (!b) return a;
  const x = Math.min(a.x, b.x),
    y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

export function grow(r, d) {
  return { x: r.x - d, y: r.y - d, w: r.w + 2 * d, h: r.h + 2 * d };
}
