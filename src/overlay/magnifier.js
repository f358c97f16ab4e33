// SPDX-License-Identifier: MIT
// The magnifier: 21 x 21 image pixels around the pointer, 8 canvas pixels each, and
// a read-out of the position and colour of the pixel under the pointer.
import { $, show } from "../lib/dom.js";
import { S, toImg } from "./state.js";
import { readable } from "./copies.js";
import { clamp } from "./geometry.js";

const LOUPE_N = 21; // source pixels across
const LOUPE_Z = 8; // canvas pixels per source pixel
const loupe = $("loupe");
const loupeCtx = loupe.getContext("2d");
const loupeInfo = $("loupe-info");

const hex2 = (v) => v.toString(16).padStart(2, "0");

function paintCells(p) {
  const c = loupeCtx;
  const size = LOUPE_N * LOUPE_Z;
  c.imageSmoothingEnabled = false;
  c.fillStyle = "#111";
  c.fillRect(0, 0, size, size);
  // Clip the source square to the image by hand; beyond it the fill stays.
  const sx = p.x - (LOUPE_N - 1) / 2,
    sy = p.y - (LOUPE_N - 1) / 2;
  const x0 = Math.max(0, sx),
    y0 = Math.max(0, sy);
  const x1 = Math.min(S.W, sx + LOUPE_N),
    y1 = Math.min(S.H, sy + LOUPE_N);
  if (x1 > x0 && y1 > y0) {
    c.drawImage(
      S.img,
      x0,
      y0,
      x1 - x0,
      y1 - y0,
      (x0 - sx) * LOUPE_Z,
      (y0 - sy) * LOUPE_Z,
      (x1 - x0) * LOUPE_Z,
      (y1 - y0) * LOUPE_Z,
    );
  }
  c.strokeStyle = "rgba(59,130,246,.9)";
  c.lineWidth = 2;
  c.strokeRect(80, 80, 8, 8);
}

// The colour of the pixel at an image point, held to the image, as "#RRGGBB".
export function pixelHex(p) {
  const d = readable().getImageData(clamp(p.x, 0, S.W - 1), clamp(p.y, 0, S.H - 1), 1, 1).data;
  return ("#" + hex2(d[0]) + hex2(d[1]) + hex2(d[2])).toUpperCase();
}

export function updateLoupe(e, on) {
  if (!on || !S.img) {
    show(loupe, false);
    show(loupeInfo, false);
    return;
  }
  const p = toImg(e);
  paintCells(p);
  const hex = pixelHex(p);
  $("loupe-pos").textContent = p.x + ", " + p.y;
  $("loupe-swatch").style.background = hex;
  $("loupe-hex").textContent = hex;
  let lx = e.clientX + 22,
    ly = e.clientY + 22;
  if (lx + 130 > window.innerWidth) lx = e.clientX - 134;
  if (ly + 160 > window.innerHeight) ly = e.clientY - 164;
  loupe.style.left = lx + "px";
  loupe.style.top = ly + "px";
  loupeInfo.style.left = lx + "px";
  loupeInfo.style.top = ly + 118 + "px";
  show(loupe, true);
  show(loupeInfo, true);
}
