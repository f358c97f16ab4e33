// Tool, size and colour choices, and the undo history.
import { $ } from "../lib/dom.js";
import { S, SIZES } from "./state.js";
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

export function setSize(i) {
  S.sizeIdx = i;
  for (const b of document.querySelectorAll("[data-size]")) b.classList.toggle("on", Number(b.dataset.size) === i);
  restyleText();
}

export function setColor(c) {
  S.color = c;
  for (const b of document.querySelectorAll("[data-color]")) b.classList.toggle("on", b.dataset.color === c);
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

