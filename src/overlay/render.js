// SPDX-License-Identifier: MIT
// Painting, in layers so that a pointer move repaints only what it changed:
//   shade     the frozen image itself under a dim layer: no copy of its own to paint;
//   stage     the frozen image with every committed object, shown only inside the
//             selection (a window over it, not a repaint, follows the selection);
//   draft     the object being drawn, cleared and redrawn only where it was and is;
//   frame     the outline and handles (DOM), and the size tag.
import { $, show } from "../lib/dom.js";
import { S, toCss } from "./state.js";
import { union } from "./geometry.js";
import { TOOLS, drawObject } from "./tools.js";
import { placeSizeTag } from "./bars.js";

const stage = $("stage");
const stageCtx = stage.getContext("2d");
const draftLayer = $("draft");
const draftCtx = draftLayer.getContext("2d");
const frame = $("frame");
const win = $("window");
const sizeTag = $("size-tag");
let draftArea = null; // what the draft layer last painted, in image pixels
// The stage is painted when a selection first shows it: a capture closed without one (and
// the first paint of every capture) never pays for a full-size draw it does not show.
let stageStale = false;

const shade = $("shade");

// The image (a canvas or an <img>) is shown as it is under the dim colour (overlay.css): a
// dimmed copy would cost a full-size buffer of fresh memory and two passes over it per
// capture (about 33 MB at 4K).
export function adoptLayers(img) {
  shade.replaceChildren(img);
  for (const c of [stage, draftLayer]) {
    c.width = S.W;
    c.height = S.H;
  }
  draftArea = null;
  stageStale = true;
}

// A hidden overlay keeps no full-size layer (about 100 MB at 4K); a press on the same image
// makes them again.
export function clearLayers() {
  shade.replaceChildren();
  for (const c of [stage, draftLayer]) {
    c.width = 0;
    c.height = 0;
  }
  draftArea = null;
}

export function ensureLayers() {
  if (S.img && stage.width === 0) adoptLayers(S.img);
}

// The committed objects, from scratch: after undo and redo and for a new image.
export function paintStage() {
  if (!S.img) return;
  stageStale = false;
  stageCtx.clearRect(0, 0, S.W, S.H);
  stageCtx.drawImage(S.img, 0, 0);
  for (const o of S.objects) drawObject(stageCtx, o);
}

// A new object is painted over the others, as a repaint in order would.
export function paintAdded(o) {
  if (stageStale)
    paintStage(); // with the object, which is among them
  else drawObject(stageCtx, o);
}

function pixelBox(r) {
  const x = Math.floor(r.x) - 1,
    y = Math.floor(r.y) - 1;
  return { x, y, w: Math.ceil(r.x + r.w) + 1 - x, h: Math.ceil(r.y + r.h) + 1 - y };
}

export function paintDraft() {
  const d = S.draft;
  const now = d && TOOLS[d.type].bounds ? pixelBox(TOOLS[d.type].bounds(d)) : null;
  const dirty = union(draftArea, now);
  if (dirty) draftCtx.clearRect(dirty.x, dirty.y, dirty.w, dirty.h);
  draftArea = now;
  show(draftLayer, !!d); // an empty layer costs the compositor all the same
  if (!d) return;
  // The highlighter multiplies with what lies under it, on screen as in the export.
  draftLayer.style.mixBlendMode = d.type === "marker" ? "multiply" : "normal";
  drawObject(draftCtx, d);
}

// The window over the selection shows the stage and the draft there only; they are
// shifted against it so that they stay where the image is.
function placeWindow(sel) {
  const shown = !!sel && sel.w > 0 && sel.h > 0;
  show(win, shown);
  if (!shown) return;
  if (stageStale) paintStage();
  const x = toCss(sel.x),
    y = toCss(sel.y);
  Object.assign(win.style, { left: x + "px", top: y + "px", width: toCss(sel.w) + "px", height: toCss(sel.h) + "px" });
  for (const c of [stage, draftLayer]) {
    c.style.left = -x + "px";
    c.style.top = -y + "px";
  }
}

function placeFrame(sel) {
  show(frame, !!sel);
  if (!sel) return;
  Object.assign(frame.style, {
    left: toCss(sel.x) + "px",
    top: toCss(sel.y) + "px",
    width: toCss(sel.w) + "px",
    height: toCss(sel.h) + "px",
  });
  frame.classList.toggle("handles", S.phase === "selected" && S.tool === "move");
}

export function showSizeTag() {
  sizeTag.textContent = S.sel.w + " \u00d7 " + S.sel.h;
  show(sizeTag, true);
  placeSizeTag();
}

// The selection's look: cheap, so every change of the selection or the tool calls it.
export function render() {
  if (!S.img) return;
  placeWindow(S.sel);
  placeFrame(S.sel);
  if (S.sel) showSizeTag();
  stage.setAttribute(
    "aria-label",
    S.sel ? `Selected area ${S.sel.x}, ${S.sel.y}, ${S.sel.w} \u00d7 ${S.sel.h}` : "Frozen screen",
  );
}
