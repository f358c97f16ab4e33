// SPDX-License-Identifier: MIT
// The export's uncompressed PNG, checked by a strict reading (chunk CRCs, the zlib Adler-32)
// at the sizes where its stored blocks and IDAT chunks change: a row longer than a block, a
// stream that ends exactly on a block, several chunks.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { decodePng } = require("./images");

const load = () => import(pathToFileURL(path.join(__dirname, "../../src/lib/stored_png.js")).href);

function pixels(w, h, opaque) {
  const rgba = new Uint8Array(w * h * 4);
  for (let i = 0; i < rgba.length; i++) rgba[i] = (Math.imul(i, 2654435761) >>> 13) & 255;
  if (opaque) for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
  return rgba;
}

const colourType = (png) => png[25]; // IHDR's colour type byte

test("stored PNGs decode strictly to the very pixels they were made from", async () => {
  const { storedPng } = await load();
  const cases = [
    { name: "one pixel", w: 1, h: 1 },
    { name: "a row one byte short of a block", w: 16383, h: 2 },
    { name: "the widest image: each row spans two blocks", w: 16384, h: 3 },
    { name: "a stream that fills its last block exactly", w: 1092, h: 30 }, // rows of 4369 bytes
    { name: "many blocks over several IDAT chunks", w: 640, h: 900 },
    { name: "a tall narrow area", w: 3, h: 5000 },
    { name: "opaque: one pixel", w: 1, h: 1, opaque: true },
    { name: "opaque: RGB rows that fill their last block exactly", w: 428, h: 102, opaque: true }, // rows of 1285 bytes
    { name: "opaque: the widest image", w: 16384, h: 3, opaque: true },
    { name: "opaque: many blocks over several IDAT chunks", w: 640, h: 900, opaque: true },
  ];
  for (const { name, w, h, opaque = false } of cases) {
    const rgba = pixels(w, h, opaque);
    const bytes = Buffer.from(storedPng(w, h, rgba));
    assert.equal(colourType(bytes), opaque ? 2 : 6, `${name}: RGB exactly when every pixel is opaque`);
    const png = decodePng(bytes);
    assert.deepEqual([png.width, png.height], [w, h], name);
    assert.ok(Buffer.from(rgba).equals(png.rgba), `${name}: the pixels come back unchanged`);
  }
});

test("one pixel not quite opaque keeps the alpha channel", async () => {
  const { storedPng } = await load();
  const rgba = pixels(50, 40, true);
  rgba[4 * (50 * 39 + 49) + 3] = 254; // the last pixel
  const bytes = Buffer.from(storedPng(50, 40, rgba));
  assert.equal(colourType(bytes), 6);
  assert.ok(Buffer.from(rgba).equals(decodePng(bytes).rgba));
});

test("large stored PNGs keep each IDAT chunk small for decoders that cap chunk sizes", async () => {
  const { storedPng } = await load();
  const png = Buffer.from(storedPng(1920, 1080, pixels(1920, 1080, true)));
  let pos = 8,
    most = 0,
    idats = 0;
  while (pos < png.length) {
    const len = png.readUInt32BE(pos);
    if (png.toString("ascii", pos + 4, pos + 8) === "IDAT") {
      idats++;
      most = Math.max(most, len);
    }
    pos += 12 + len;
  }
  assert.ok(idats > 1 && most <= 1 << 20, `${idats} IDAT chunks, the largest ${most} bytes`);
});
