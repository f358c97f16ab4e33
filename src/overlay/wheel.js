// Stroke width by the wheel: one step of the width table per notch (or per as much
// smooth scrolling), shown for a moment in a badge beside the pointer.
import { $, show } from "../lib/dom.js";
import { S } from "./state.js";
import { stepWidth } from "./controls.js";

const NOTCH = 30; // CSS pixels of scrolling per step; a notch is 44 in WebKitGTK, 100 in Chromium
const LINE = 40; // pixels per line for wheels that count in lines
const BADGE_MS = 900;
const badge = $("width-badge");
let travel = 0;
let badgeTimer = 0;

function showBadge(e) {
  const dot = badge.querySelector("i");
  const d = Math.max(3, S.width) + "px";
  Object.assign(dot.style, { width: d, height: d });
  badge.querySelector("span").textContent = S.width + " px";
  show(badge, true);
  const w = badge.offsetWidth, h = badge.offsetHeight;
  const x = e.clientX + 18 + w <= innerWidth - 4 ? e.clientX + 18 : e.clientX - 18 - w;
  const y = Math.max(4, Math.min(innerHeight - h - 4, e.clientY - h - 10));
  badge.style.left = x + "px";
  badge.style.top = y + "px";
  clearTimeout(badgeTimer);
  badgeTimer = setTimeout(() => show(badge, false), BADGE_MS);
}

function onWheel(e) {
  if (e.target.closest?.("#picker, #keys-help")) return; // a panel may scroll its own content
  e.preventDefault(); // never the engine's own zoom or scroll
  if (S.phase !== "selected") return;
  const dy = e.deltaMode === 0 ? e.deltaY : e.deltaMode === 1 ? e.deltaY * LINE : e.deltaY * innerHeight;
  if (Math.sign(dy) !== Math.sign(travel)) travel = 0;
  travel += dy;
  if (Math.abs(travel) < NOTCH) return;
  stepWidth(travel < 0 ? 1 : -1); // away from the user: thicker
  travel = 0;
  showBadge(e);
}

export function hideBadge() {
  clearTimeout(badgeTimer);
  show(badge, false);
  travel = 0;
}

export function wireWheel() {
  window.addEventListener("wheel", onWheel, { passive: false });
}
