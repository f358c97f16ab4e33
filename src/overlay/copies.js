// SPDX-License-Identifier: MIT
// The full-size copies of the frozen image that pixel reads and the blur draw from. They are
// made on first use, off the way to the first paint, and dropped when the overlay hides
// (about 66 MB at 4K).
import { makeCanvas } from "../lib/dom.js";
import { S } from "./state.js";

const PIXEL = 12; // blur block size

export function readable() {
  // A screen handed over in shared memory is already a readable canvas.
  if (S.img instanceof HTMLCanvasElement) return S.img.getContext("2d");
  if (!S.srcCtx) {
    S.srcCtx = makeCanvas(S.W, S.H).getContext("2d", { willReadFrequently: true });
    S.srcCtx.drawImage(S.img, 0, 0);
  }
  return S.srcCtx;
}

export function pixelated() {
  if (!S.pixCanvas) {
    // One flat block per cell of a grid anchored at the image's corner.
    const small = makeCanvas(Math.max(1, Math.ceil(S.W / PIXEL)), Math.max(1, Math.ceil(S.H / PIXEL)));
    small.getContext("2d").drawImage(S.img, 0, 0, small.width, small.height);
    S.pixCanvas = makeCanvas(S.W, S.H);
    const pc = S.pixCanvas.getContext("2d");
    pc.imageSmoothingEnabled = false;
    pc.drawImage(small, 0, 0, S.W, S.H);
  }
  return S.pixCanvas;
}

export function dropCopies() {
  for (const c of [S.srcCtx && S.srcCtx.canvas, S.pixCanvas]) {
    if (c) {
      c.width = 0;
      c.height = 0;
    }
  }
  S.srcCtx = null;
  S.pixCanvas = null;
}
