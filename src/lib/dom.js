// SPDX-License-Identifier: MIT
// Small DOM helpers shared by the pages.

export const $ = (id) => document.getElementById(id);

export function show(el, on) {
  el.hidden = !on;
}

export function makeCanvas(w, h) {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
}

// Resolves on the next frame, after every callback queued before it.
export function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}
