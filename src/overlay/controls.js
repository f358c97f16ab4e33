// SPDX-License-Identifier: MIT
// Tool, size and colour choices, and the undo history.
import { $ } from "../lib/dom.js";
import { S, COLORS, SIZES, WIDTHS, sizeIdx } from "./state.js";
import { render, paintStage, paintAdded } from "./render.js";
import { commitText, restyleText } from "./textbox.js";

export function applyTool(t) {
  S.tool = t;
  for (const b of document.querySelectorAll("[data-tool]")) b.classList.toggle("on", b.dataset.tool === t);
  document.body.style.cursor = t === "text" ? "text" : "crosshair";
}

export function setTool(t) {
  commitText();
  applyTool(t);
  render();
}

// A stroke width in CSS pixels; the named size it is, if any, is marked.
export function setWidth(w) {
  S.width = w;
  const i = sizeIdx();
  for (const b of document.querySelectorAll("[data-size]")) b.classList.toggle("on", Number(b.dataset.size) === i);
  restyleText();
}

export function setSize(i) {
  setWidth(SIZES[i].w);
}

// The next named size above the current width, after the largest the smallest.
export function nextSize() {
  const i = SIZES.findIndex((s) => s.w > S.width);
  setSize(i < 0 ? 0 : i);
}

// One wheel step thinner (-1) or thicker (+1), held within the table's ends.
export function stepWidth(dir) {
  const i = WIDTHS.findIndex((w) => w >= S.width);
  const at = i < 0 ? WIDTHS.length - 1 : i;
  const next = dir > 0 ? (WIDTHS[at] > S.width ? at : at + 1) : at - 1;
  setWidth(WIDTHS[Math.max(0, Math.min(WIDTHS.length - 1, next))]);
}

export function setFill(on) {
  S.fill = on;
  const b = $("fill");
  b.classList.toggle("on", on);
  b.setAttribute("aria-pressed", String(on));
}

export function setColor(c) {
  S.color = c;
  // The "more colours" swatch stands for a colour that is none of the fixed ones.
  const more = $("more-colors");
  const custom = !COLORS.includes(c);
  more.style.setProperty("--c", c);
  if (custom) more.dataset.color = c;
  else delete more.dataset.color;
  for (const b of document.querySelectorAll("[data-color]")) b.classList.toggle("on", b.dataset.color === c);
  more.classList.toggle("on", custom);
  restyleText();
}

export function updateUndo() {
  $("undo").disabled = S.objects.length === 0;
  $("redo").disabled = S.redoStack.length === 0;
}

export function addObject(o) {
  S.objects.push(o);
  S.redoStack = [];
  updateUndo();
  paintAdded(o);
}

export function undo() {
  if (!S.objects.length) return;
  S.redoStack.push(S.objects.pop());
  updateUndo();
  paintStage();
}

export function redo() {
  if (!S.redoStack.length) return;
  S.objects.push(S.redoStack.pop());
  updateUndo();
  paintStage();
}
