// SPDX-License-Identifier: MIT
// The key help panel, made from the key table so that it lists every key there is, and
// the one-line hint that points to it on the first capture ever.
import { $, show } from "../lib/dom.js";
import { helpLines } from "./keys.js";

const HINT_MS = 4000;
const panel = $("keys-help");
const hint = $("key-hint");
let hintTimer = 0;

function element(tag, className, text) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text) el.textContent = text;
  return el;
}

function build() {
  const rows = helpLines().map(([keys, does]) => {
    const k = element("span", "keys");
    k.append(...keys.map((key) => element("kbd", "", key)));
    const row = element("div", "row");
    row.append(k, element("span", "does", does));
    return row;
  });
  panel.querySelector(".rows").replaceChildren(...rows);
}

export const helpOpen = () => !panel.hidden;

export function showHelp(on) {
  if (on && !panel.querySelector(".row")) build();
  if (on) hideKeyHint();
  show(panel, on);
}

// The answer that asks for the hint comes before the window is on screen, and a slow
// display may take a while to paint it: the time counts from the first frame shown.
export function showKeyHint() {
  show(hint, true);
  clearTimeout(hintTimer);
  requestAnimationFrame(() => {
    if (!hint.hidden) hintTimer = setTimeout(hideKeyHint, HINT_MS);
  });
}

export function hideKeyHint() {
  clearTimeout(hintTimer);
  show(hint, false);
}
