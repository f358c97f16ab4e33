// SPDX-License-Identifier: MIT
// A pinned area: its image filling a frameless window that stays on top. The native side
// moves the window when the image is dragged and sizes it for the zoom; the page zooms with
// the wheel, copies with Ctrl+C and closes with Escape or a double click.
import { $ } from "./lib/dom.js";
import { invoke, schemeUrl } from "./lib/bridge.js";
import { createToast } from "./lib/toast.js";
import { wheelSteps } from "./lib/wheel_steps.js";

const pin = Number(new URLSearchParams(location.search).get("pin"));
const shot = $("shot");
const showToast = createToast($("toast"));
const showBadge = createToast($("badge"));
const steps = wheelSteps();

// Wheel notches not yet sent, and where the pointer was, as fractions of the window.
let notchesDue = 0;
let anchor = { fx: 0.5, fy: 0.5 };
let zooming = false;

function close() {
  invoke("close_pin", { pin }).catch(() => {});
}

async function copy() {
  try {
    await invoke("copy_pin", { pin });
    showToast("Copied");
  } catch (err) {
    showToast("Copy failed: " + String(err));
  }
}

const fraction = (v) => Math.min(1, Math.max(0, v));

// One request at a time; notches that come meanwhile go together in the next.
async function sendZoom() {
  zooming = true;
  while (notchesDue !== 0) {
    const notches = notchesDue;
    notchesDue = 0;
    try {
      const { zoom } = await invoke("zoom_pin", { pin, notches, ...anchor });
      document.body.classList.toggle("enlarged", zoom > 100);
      showBadge(zoom + " %", 900);
    } catch (err) {
      showToast(String(err));
    }
  }
  zooming = false;
}

function onWheel(e) {
  e.preventDefault();
  const step = steps(e);
  if (!step) return;
  notchesDue += step; // away from the user zooms in
  anchor = { fx: fraction(e.clientX / window.innerWidth), fy: fraction(e.clientY / window.innerHeight) };
  if (!zooming) sendZoom();
}

function onKeyDown(e) {
  if (e.key === "Escape") {
    e.preventDefault();
    close();
  } else if ((e.ctrlKey || e.metaKey) && (e.key || "").toLowerCase() === "c") {
    e.preventDefault();
    copy();
  }
}

function load() {
  // Shown only once drawn, so the window never appears empty.
  shot.onload = () =>
    shot
      .decode()
      .catch(() => {})
      .then(() => invoke("pin_ready", { pin }));
  shot.onerror = close;
  shot.src = schemeUrl("pin/" + pin, "glim") + "?t=" + Date.now();
}

window.addEventListener("wheel", onWheel, { passive: false });
window.addEventListener("keydown", onKeyDown);
window.addEventListener("dblclick", close);
window.addEventListener("contextmenu", (e) => e.preventDefault());
window.addEventListener("mousedown", (e) => e.preventDefault());
load();
