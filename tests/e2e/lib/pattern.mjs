// SPDX-License-Identifier: MIT
// A screen-filling pattern on the root window, so every grabbed pixel is known.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

export function writePattern(path, width, height) {
  const header = Buffer.from(`P6\n${width} ${height}\n255\n`);
  const pixels = Buffer.alloc(width * height * 3);
  let i = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      pixels[i++] = (x * 7 + y * 3) & 255;
      pixels[i++] = ((x * y) >> 4) & 255;
      pixels[i++] = (x ^ y) & 255;
    }
  }
  writeFileSync(path, Buffer.concat([header, pixels]));
}

// Paints the pattern as the root background and returns its file.
export async function showPattern(session, width, height) {
  const file = join(session.dir, "pattern.ppm");
  writePattern(file, width, height);
  await session.run("display", ["-window", "root", file], { allowFail: true });
  return file;
}

// Number of differing pixels between a PNG and a rectangle of the pattern (0 = identical).
export async function differingPixels(session, pngPath, pattern, x, y, w, h) {
  const crop = join(session.dir, `crop-${x}-${y}.png`);
  await session.run("convert", [pattern, "-crop", `${w}x${h}+${x}+${y}`, "+repage", crop]);
  const { execFile } = await import("node:child_process");
  return new Promise((resolve) => {
    execFile("compare", ["-metric", "AE", crop, pngPath, "null:"], { env: session.env }, (_err, _out, stderr) =>
      resolve(Number(String(stderr).trim().split(" ")[0])),
    );
  });
}
