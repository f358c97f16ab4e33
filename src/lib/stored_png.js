// A PNG of stored (uncompressed) deflate blocks from RGBA pixels: only the checksums cost,
// where canvas.toBlob spends seconds compressing a large area. The native side encodes it
// compactly anyway.
const CRC_TABLE = (() => {
  const t = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let j = 0; j < 8; j++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c;
  }
  return t;
})();

function crc32(bytes, from, to) {
  let c = -1;
  for (let i = from; i < to; i++) c = CRC_TABLE[(c ^ bytes[i]) & 255] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

function adler32(bytes) {
  let a = 1, b = 0;
  for (let i = 0; i < bytes.length;) {
    const end = Math.min(i + 5552, bytes.length); // the most bytes before the sums can overflow
    for (; i < end; i++) { a += bytes[i]; b += a; }
    a %= 65521;
    b %= 65521;
  }
  return ((b << 16) | a) >>> 0;
}

const BLOCK = 65535; // the most bytes a stored block holds

export function storedPng(w, h, rgba) {
  const stride = 4 * w + 1;
  const raw = new Uint8Array(stride * h); // each row: filter type 0, then its pixels
  for (let y = 0; y < h; y++) raw.set(rgba.subarray(y * 4 * w, (y + 1) * 4 * w), y * stride + 1);
  const blocks = Math.max(1, Math.ceil(raw.length / BLOCK));
  const zlen = 2 + raw.length + 5 * blocks + 4;
  const out = new Uint8Array(8 + 25 + 12 + zlen + 12);
  const view = new DataView(out.buffer);
  out.set([137, 80, 78, 71, 13, 10, 26, 10]);
  let at = 8;
  const chunk = (type, length, fill) => {
    view.setUint32(at, length);
    for (let i = 0; i < 4; i++) out[at + 4 + i] = type.charCodeAt(i);
    fill(at + 8);
    view.setUint32(at + 8 + length, crc32(out, at + 4, at + 8 + length));
    at += 12 + length;
  };
  chunk("IHDR", 13, (p) => {
    view.setUint32(p, w);
    view.setUint32(p + 4, h);
    out.set([8, 6, 0, 0, 0], p + 8); // 8-bit RGBA, not interlaced
  });
  chunk("IDAT", zlen, (p) => {
    out[p++] = 0x78;
    out[p++] = 0x01;
    for (let i = 0, left = raw.length; i < blocks; i++) {
      const n = Math.min(BLOCK, left);
      left -= n;
      out[p] = left === 0 ? 1 : 0;
      view.setUint16(p + 1, n, true);
      view.setUint16(p + 3, ~n & 0xffff, true);
      out.set(raw.subarray(i * BLOCK, i * BLOCK + n), p + 5);
      p += 5 + n;
    }
    view.setUint32(p, adler32(raw));
  });
  chunk("IEND", 0, () => {});
  return out;
}
