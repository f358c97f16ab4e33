// Painting, in layers so that a pointer move repaints only what it changed:
//   backdrop  the frozen image under the dim layer (never repainted);
//   stage     the frozen image with every committed object, shown only inside the
//             selection (a clip, not a repaint, follows the selection);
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
const sizeTag = $("size-tag");
let draftArea = null; // what the draft layer last painted, in image pixels

export function adoptLayers(img) {
  const backdrop = $("backdrop");
  img.alt = "";
  backdrop.replaceChildren(img);
  for (const c of [stage, draftLayer]) {
    c.width = S.W;
    c.height = S.H;
  }
  draftArea = null;
  paintStage();
}

export function clearLayers() {
  stageCtx.clearRect(0, 0, S.W, S.H);
  draftCtx.clearRect(0, 0, S.W, S.H);
  draftArea = null;
  $("backdrop").replaceChildren();
}

// The committed objects, from scratch: after undo and redo and for a new image.
export function paintStage() {
  if (!S.img) return;
  stageCtx.clearRect(0, 0, S.W, S.H);
  stageCtx.drawImage(S.img, 0, 0);
  for (const o of S.objects) drawObject(stageCtx, o);
}

// A new object is painted over the others, as a repaint in order would.
export function paintAdded(o) {
  drawObject(stageCtx, o);
}

function pixelBox(r) {
  const x = Math.floor(r.x) - 1, y = Math.floor(r.y) - 1;
  return { x, y, w: Math.ceil(r.x + r.w) + 1 - x, h: Math.ceil(r.y + r.h) + 1 - y };
}

export function paintDraft() {
  const d = S.draft;
  const now = d && TOOLS[d.type].bounds ? pixelBox(TOOLS[d.type].bounds(d)) : null;
  const dirty = union(draftArea, now);
  if (dirty) draftCtx.clearRect(dirty.x, dirty.y, dirty.w, dirty.h);
  draftArea = now;
  if (!d) return;
  // The highlighter multiplies with what lies under it, on screen as in the export.
  draftLayer.style.mixBlendMode = d.type === "marker" ? "multiply" : "normal";
  drawObject(draftCtx, d);
}

function clipTo(el, r) {
  if (!r || !(r.w > 0 && r.h > 0)) {
    el.style.visibility = "hidden";
    return;
  }
  const pc = (v, of) => (100 * v) / of + "%";
  el.style.clipPath = `inset(${pc(r.y, S.H)} ${pc(S.W - r.x - r.w, S.W)} ${pc(S.H - r.y - r.h, S.H)} ${pc(r.x, S.W)})`;
  el.style.visibility = "visible";
}

function placeFrame(sel) {
  show(frame, !!sel);
  if (!sel) return;
  Object.assign(frame.style, {
    left: toCss(sel.x) + "px", top: toCss(sel.y) + "px", width: toCss(sel.w) + "px", height: toCss(sel.h) + "px",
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
  clipTo(stage, S.sel);
  clipTo(draftLayer, S.sel);
  placeFrame(S.sel);
  if (S.sel) showSizeTag();
  stage.setAttribute("aria-label", S.sel ? `Selected area ${S.sel.x}, ${S.sel.y}, ${S.sel.w} \u00d7 ${S.sel.h}` : "Frozen screen");
}
