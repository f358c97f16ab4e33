// SPDX-License-Identifier: MIT
// Shows the scroll driver's current text. The timer runs for as long as the page is loaded,
// also while the window is hidden between captures, so a shown pill is at most one poll old.
import { invoke } from "./lib/bridge.js";

const shown = document.getElementById("t");
const pollMs = 250;
const fontPx = 14;
const smallestPx = 10;

// One line always: a text wider than the pill is set smaller until it fits, so that its end
// ("press Esc") is never cut off; only below the smallest size does the ellipsis take over.
function fit() {
  let size = fontPx;
  shown.style.fontSize = "";
  while (shown.scrollWidth > shown.clientWidth && size > smallestPx) {
    size -= 0.5;
    shown.style.fontSize = `${size}px`;
  }
}

async function poll() {
  try {
    const text = await invoke("hud_text");
    // An empty text means nothing new to say.
    if (typeof text === "string" && text !== "" && text !== shown.textContent) {
      shown.textContent = text;
      fit();
    }
  } catch {
    // The next tick asks again.
  }
}

// Widths change when a font arrives after the text, or with the window's size.
document.fonts.addEventListener("loadingdone", fit);
new ResizeObserver(fit).observe(document.querySelector(".pill"));
setInterval(poll, pollMs);
