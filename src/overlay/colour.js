// SPDX-License-Identifier: MIT
// Colours as the page keeps them ("#rrggbb", lower case) and as the picker edits them
// (hue 0..360, saturation and value 0..1).

const hex2 = (v) => Math.round(v).toString(16).padStart(2, "0");

export function rgbHex(r, g, b) {
  return "#" + hex2(r) + hex2(g) + hex2(b);
}

export function hexRgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function hsvHex({ h, s, v }) {
  const f = (n) => {
    const k = (n + h / 60) % 6;
    return 255 * (v - v * s * Math.max(0, Math.min(k, 4 - k, 1)));
  };
  return rgbHex(f(5), f(3), f(1));
}

export function hexHsv(hex) {
  const [r, g, b] = hexRgb(hex).map((c) => c / 255);
  const max = Math.max(r, g, b),
    d = max - Math.min(r, g, b);
  let h = 0;
  if (d > 0) {
    if (max === r) h = ((g - b) / d + 6) % 6;
    else if (max === g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
  }
  return { h: h * 60, s: max > 0 ? d / max : 0, v: max };
}
