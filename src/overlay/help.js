// The key help panel, made from the key table so that it lists every key there is, and
// the one-line hint that points to it on the first capture ever.
import { $, show } from "../lib/dom.js";
import { helpLines } from "./keys.js";

const HINT_MS = 4000;
const panel = $("keys-help");
const hint = $("key-hint");
let hintTimer = 0;

function build() {
  const rows = helpLines().map(([keys, does]) => {
    const tr = document.createElement("tr");
    const k = document.createElement("td");
    for (const key of keys) {
      const kbd = document.createElement("kbd");
      kbd.textContent = key;
      k.appendChild(kbd);
    }
    const d = document.createElement("td");
    d.textContent = does;
    tr.append(k, d);
    return tr;
  });
  panel.querySelector("table").replaceChildren(...rows);
}

export const helpOpen = () => !panel.hidden;

export function showHelp(on) {
  if (on && !panel.querySelector("tr")) build();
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
