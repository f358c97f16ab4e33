// SPDX-License-Identifier: MIT
// The text tool's box. Its content origin is the anchor, and it shows the outline the
// committed text will have, so a commit changes nothing the user can see.
import { $, show } from "../lib/dom.js";
import { S, fontFor, k, toCss } from "./state.js";

export const FONT_FAMILY = '"Segoe UI", Arial, sans-serif';
const BORDER = 1; // CSS pixels of the dashed outline around the content
const box = $("text-input");
// What a commit hands the text to, given by the page when it wires the box.
let page = { add: () => {}, render: () => {} };

// The outline under the letters: dark for white text, light for every other colour.
export function textOutline(color, font) {
  return { color: color === "#ffffff" ? "rgba(0,0,0,.55)" : "rgba(255,255,255,.85)", width: Math.max(2, font / 7) };
}

function applyLook() {
  const f = fontFor(S.width);
  const outline = textOutline(S.color, f * k());
  box.style.fontSize = f + "px";
  box.style.color = S.color;
  box.style.webkitTextStroke = outline.width / k() + "px " + outline.color;
}

export function restyleText() {
  if (!S.textAt) return;
  applyLook();
  fitText(); // the box follows the new font size at once, not only at the next keystroke
}

export function openText(p) {
  commitText();
  S.textAt = p;
  const f = fontFor(S.width);
  box.value = "";
  box.style.left = toCss(p.x) - BORDER + "px";
  box.style.top = toCss(p.y) - BORDER + "px";
  box.style.width = "60px";
  box.style.height = 1.3 * f + "px";
  applyLook();
  show(box, true);
  box.focus();
}

export function fitText() {
  const f = parseFloat(box.style.fontSize);
  const lines = box.value.split("\n");
  const longest = Math.max(2, ...lines.map((l) => l.length));
  box.style.width = Math.max(60, longest * f * 0.62 + 12) + "px";
  box.style.height = lines.length * f * 1.2 + 6 + "px";
}

export function commitText() {
  if (!S.textAt) return;
  const text = box.value.replace(/[ \t\r\n]+$/, "");
  if (text) {
    page.add({ type: "text", x: S.textAt.x, y: S.textAt.y, text, color: S.color, font: fontFor(S.width) * k() });
  }
  cancelText();
  page.render();
}

export function cancelText() {
  S.textAt = null;
  box.blur();
  show(box, false);
  box.value = "";
}

// `add` takes a committed text object into the drawing, `render` repaints.
export function wireTextBox({ add, render }) {
  page = { add, render };
  box.addEventListener("input", fitText);
  box.addEventListener("keydown", (e) => {
    e.stopPropagation();
    // While an input method composes, Enter confirms its candidate and Escape drops it: both
    // are the input method's, not the box's.
    if (e.isComposing || e.keyCode === 229) return;
    if (e.key === "Escape") {
      e.preventDefault();
      cancelText();
    } else if (e.key === "Enter" && !e.shiftKey) {
      e.preventDefault();
      commitText();
    }
  });
}
