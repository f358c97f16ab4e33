// SPDX-License-Identifier: MIT
// Stroke width by the wheel: one step of the width table per notch (or per as much
// smooth scrolling), shown for a moment in a badge beside the pointer.
import { $, show } from "../lib/dom.js";
import { S } from "./state.js";
import { wheelSteps } from "../lib/wheel_steps.js";
import { stepWidth } from "./controls.js";

const BADGE_MS = 900;
const badge = $("width-badge");
const steps = wheelSteps();
let badgeTimer = 0;

function showBadge(e) {
  const dot = badge.querySelector("i");
  const d = Math.max(3, S.width) + "px";
  Object.assign(dot.style, { width: d, height: d });
  badge.querySelector("span").textContent = S.width + " px";
  show(badge, true);
  const w = badge.offsetWidth,
    h = badge.offsetHeight;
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
  const step = steps(e);
  if (!step) return;
  stepWidth(step); // away from the user: thicker
  showBadge(e);
}

export function hideBadge() {
  clearTimeout(badgeTimer);
  show(badge, false);
  steps.reset();
}

export function wireWheel() {
  window.addEventListener("wheel", onWheel, { passive: false });
}
