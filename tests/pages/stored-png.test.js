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

function pixels(w, h) {
  const rgba = new Uint8Array(w * h * 4);
  for (let i = 0; i < rgba.length; i++) rgba[i] = (Math.imul(i, 2654435761) >>> 13) & 255;
  return rgba;
}

test("stored PNGs decode strictly to the very pixels they were made from", async () => {
  const { storedPng } = await load();
  const cases = [
    { name: "one pixel", w: 1, h: 1 },
    { name: "a row one byte short of a block", w: 16383, h: 2 },
    { name: "the widest image: each row spans two blocks", w: 16384, h: 3 },
    { name: "a stream that fills its last block exactly", w: 1092, h: 30 }, // 30 rows of 4369 bytes
    { name: "many blocks over several IDAT chunks", w: 640, h: 900 },
    { name: "a tall narrow area", w: 3, h: 5000 },
  ];
  for (const { name, w, h } of cases) {
    const rgba = pixels(w, h);
    const png = decodePng(Buffer.from(storedPng(w, h, rgba)));
    assert.deepEqual([png.width, png.height], [w, h], name);
    assert.ok(Buffer.from(rgba).equals(png.rgba), `${name}: the pixels come back unchanged`);
  }
});

test("large stored PNGs keep each IDAT chunk small for decoders that cap chunk sizes", async () => {
  const { storedPng } = await load();
  const png = Buffer.from(storedPng(1920, 1080, pixels(1920, 1080)));
  let pos = 8, most = 0, idats = 0;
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
