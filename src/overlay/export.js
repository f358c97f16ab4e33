// SPDX-License-Identifier: MIT
// The selected area with its annotations as PNG bytes, and handing it to the native side.
import { makeCanvas } from "../lib/dom.js";
import { invoke } from "../lib/bridge.js";
import { storedPng } from "../lib/stored_png.js";
import { S } from "./state.js";
import { drawObject } from "./tools.js";
import { commitText } from "./textbox.js";

export function exportPng() {
  const { sel } = S;
  const out = makeCanvas(sel.w, sel.h);
  const c = out.getContext("2d", { willReadFrequently: true });
  c.drawImage(S.img, sel.x, sel.y, sel.w, sel.h, 0, 0, sel.w, sel.h);
  c.translate(-sel.x, -sel.y);
  for (const o of S.objects) drawObject(c, o);
  const pixels = c.getImageData(0, 0, sel.w, sel.h).data;
  out.width = 0; // gives the area's memory back at once
  return storedPng(sel.w, sel.h, pixels);
}

// A pin is told where the area was: its top-left corner in image pixels, two unsigned
// 32-bit numbers (little-endian) before the PNG.
function withPlace(png) {
  const body = new Uint8Array(8 + png.byteLength);
  const head = new DataView(body.buffer);
  head.setUint32(0, S.sel.x, true);
  head.setUint32(4, S.sel.y, true);
  body.set(png, 8);
  return body;
}

// What each way of finishing hands the PNG to.
const FINISH = {
  copy: { command: "copy_image" },
  save: { command: "save_image" },
  pin: { command: "pin_image", body: withPlace },
  open: { command: "open_with" },
  text: { command: "copy_text" },
};

// The native side hides the overlay when the image has gone to the clipboard, a file, a
// pin or another program, and "overlay-hidden" resets the page. A cancelled or failed save
// shows the overlay again without that event, so until it arrives everything stays as it is.
export async function finish(kind, showToast) {
  if (S.busy || S.phase !== "selected") return;
  const how = FINISH[kind];
  commitText();
  S.busy = true;
  try {
    const bytes = exportPng();
    await invoke(how.command, how.body ? how.body(bytes) : bytes);
  } catch (err) {
    showToast("Something went wrong: " + String(err));
  } finally {
    S.busy = false;
  }
}
