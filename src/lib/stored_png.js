// SPDX-License-Identifier: MIT
// A PNG of stored (uncompressed) deflate blocks from canvas pixels: only the checksums cost,
// where canvas.toBlob spends seconds compressing a large area. The native side, which
// decodes it anyway, encodes what reaches the clipboard or a file compactly.

// CRC-32 eight bytes a step (slicing by 8): the table walk is what costs here.
const CRC = (() => {
  const t = new Int32Array(8 * 256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let j = 0; j < 8; j++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  for (let n = 0; n < 256; n++) {
    for (let k = 1; k < 8; k++) t[k * 256 + n] = (t[(k - 1) * 256 + n] >>> 8) ^ t[t[(k - 1) * 256 + n] & 255];
  }
  return t;
})();

function crc32(b, from, to) {
  const t = CRC;
  let c = -1,
    i = from;
  for (const end = to - 8; i <= end; i += 8) {
    const lo = c ^ (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24));
    c =
      t[1792 + (lo & 255)] ^
      t[1536 + ((lo >>> 8) & 255)] ^
      t[1280 + ((lo >>> 16) & 255)] ^
      t[1024 + (lo >>> 24)] ^
      t[768 + b[i + 4]] ^
      t[512 + b[i + 5]] ^
      t[256 + b[i + 6]] ^
      t[b[i + 7]];
  }
  for (; i < to; i++) c = t[(c ^ b[i]) & 255] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

// Adler-32 carried across calls: the sums stay below 2^53 for far more than 5552 bytes
// when kept as doubles, so the modulo runs once per piece of at most 2^20 bytes.
class Adler {
  a = 1;
  b = 0;
  add(bytes, from, to) {
    let { a, b } = this;
    for (let i = from; i < to;) {
      const end = Math.min(i + (1 << 20), to);
      for (; i < end; i++) {
        a += bytes[i];
        b += a;
      }
      a %= 65521;
      b %= 65521;
    }
    this.a = a;
    this.b = b;
  }
  get value() {
    return ((this.b << 16) | this.a) >>> 0;
  }
}

const BLOCK = 65535; // the most bytes a stored block holds
// Blocks per IDAT chunk: chunks under 1 MB, as decoders cap the size of one chunk.
const BLOCKS_PER_CHUNK = 15;

function opaque(rgba) {
  for (let i = 3; i < rgba.length; i += 4) if (rgba[i] !== 255) return false;
  return true;
}

// Writes the PNG straight from the pixels: each row is a filter byte (0) and its pixels, cut
// into stored blocks, BLOCKS_PER_CHUNK blocks to an IDAT chunk. An opaque area (a screen
// always is) goes as RGB: a quarter fewer bytes to checksum and to hand over.
export function storedPng(w, h, rgba) {
  const rgb = opaque(rgba);
  const row = (rgb ? 3 : 4) * w;
  const rawLength = (row + 1) * h;
  const blocks = Math.ceil(rawLength / BLOCK);
  const chunks = Math.ceil(blocks / BLOCKS_PER_CHUNK);
  const out = new Uint8Array(8 + 25 + 12 * chunks + 2 + rawLength + 5 * blocks + 4 + 12);
  const view = new DataView(out.buffer);
  let p = 0;
  const type = (name) => {
    for (let i = 0; i < 4; i++) out[p++] = name.charCodeAt(i);
  };
  let chunkAt = 0;
  const open = (name) => {
    chunkAt = p;
    p += 4;
    type(name);
  };
  const close = () => {
    view.setUint32(chunkAt, p - chunkAt - 8);
    view.setUint32(p, crc32(out, chunkAt + 4, p));
    p += 4;
  };
  out.set([137, 80, 78, 71, 13, 10, 26, 10]);
  p = 8;
  open("IHDR");
  view.setUint32(p, w);
  view.setUint32(p + 4, h);
  out.set([8, rgb ? 2 : 6, 0, 0, 0], p + 8); // 8-bit RGB or RGBA, not interlaced
  p += 13;
  close();

  open("IDAT");
  out[p++] = 0x78; // zlib header: deflate, 32 KB window, no dictionary
  out[p++] = 0x01;
  const adler = new Adler();
  let left = rawLength,
    inBlock = 0,
    blocksInChunk = 0;
  const startBlock = () => {
    if (blocksInChunk === BLOCKS_PER_CHUNK) {
      close();
      open("IDAT");
      blocksInChunk = 0;
    }
    const n = Math.min(BLOCK, left);
    left -= n;
    out[p] = left === 0 ? 1 : 0; // the last block says so
    view.setUint16(p + 1, n, true);
    view.setUint16(p + 3, ~n & 0xffff, true);
    p += 5;
    inBlock = n;
    blocksInChunk++;
  };
  const put = (src, from, to) => {
    adler.add(src, from, to);
    while (from < to) {
      if (inBlock === 0) startBlock();
      const n = Math.min(inBlock, to - from);
      out.set(src.subarray(from, from + n), p);
      p += n;
      from += n;
      inBlock -= n;
    }
  };
  const filter = new Uint8Array(1);
  const line = rgb ? new Uint8Array(row) : null;
  for (let y = 0; y < h; y++) {
    put(filter, 0, 1);
    if (!rgb) {
      put(rgba, y * row, (y + 1) * row);
      continue;
    }
    for (let x = 0, i = y * 4 * w; x < row; x += 3, i += 4) {
      line[x] = rgba[i];
      line[x + 1] = rgba[i + 1];
      line[x + 2] = rgba[i + 2];
    }
    put(line, 0, row);
  }
  view.setUint32(p, adler.value);
  p += 4;
  close();

  open("IEND");
  close();
  return out;
}
