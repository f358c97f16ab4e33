// SPDX-License-Identifier: MIT
// Overlay page: the frozen screen, the area selection, annotations, magnifier,
// toolbars, text entry and the PNG export. The pieces live in ./overlay/.
import { $, show, makeCanvas } from "./lib/dom.js";
import { invoke, listen, schemeUrl } from "./lib/bridge.js";
import { createToast } from "./lib/toast.js";
import { S, COLORS, tellPointer, forgetPointer } from "./overlay/state.js";
import { render, adoptLayers, clearLayers, paintDraft } from "./overlay/render.js";
import { updateLoupe } from "./overlay/magnifier.js";
import { hideBars, placeBars } from "./overlay/bars.js";
import { cancelText, wireTextBox } from "./overlay/textbox.js";
import { addObject, applyTool, setSize, setColor, setFill, undo, redo, updateUndo } from "./overlay/controls.js";
import { finish } from "./overlay/export.js";
import { dropCopies } from "./overlay/copies.js";
import { wireInput, dropPendingMove, holdInput, releaseInput } from "./overlay/input.js";
import { wirePicker, pickerOpen, closePicker, chooseTool } from "./overlay/picker.js";
import { wireWheel, hideBadge } from "./overlay/wheel.js";
import { helpOpen, showHelp, showKeyHint, hideKeyHint } from "./overlay/help.js";
import { setWindows, hideOutline } from "./overlay/windows.js";

const showToast = createToast($("toast"));

let loads = 0; // the newest load; an older one's ready would speak for the wrong image
// Pixels handed over in shared memory come as "frozen-frame", paired with their
// "capture-ready" by number, in either order.
let awaited = null; // { load, frame }: a capture waiting for its pixels
let early = null; // pixels that came before their capture
let arriving = null; // { load, windows }: the windows of the capture being loaded

function loadFrozen(message) {
  const load = ++loads;
  holdInput();
  arriving = { load, windows: message && message.payload ? message.payload.windows : null };
  const frame = message && message.payload ? message.payload.frame : undefined;
  if (frame === undefined || frame === null) {
    loadImage(load);
  } else if (early && early.frame === frame) {
    takeFrame(early, load);
    early = null;
  } else {
    awaited = { load, frame };
  }
  setEarly(null);
}

function frozenFrame(message) {
  const got = (message && message.payload) || {};
  if (awaited && awaited.frame === got.frame && awaited.load === loads) {
    awaited = null;
    takeFrame(got, loads);
  } else if (got.pixels) {
    setEarly(got);
  }
}

// Pixels nobody will draw give their memory back at once.
function setEarly(got) {
  if (early && early.pixels.release) early.pixels.release();
  early = got;
}

// Without pixels the frame could not be handed over: the image scheme serves it too.
function takeFrame({ pixels }, load) {
  if (!pixels) loadImage(load);
  else adoptImage(fromShared(pixels), pixels.width, pixels.height, load, true);
}

function loadImage(load) {
  const next = new Image();
  next.crossOrigin = "anonymous"; // keeps the canvases readable for pixel reads and export
  next.onload = () => {
    if (load === loads) adoptImage(next, next.naturalWidth, next.naturalHeight, load);
    else release(next); // a newer capture came while this one loaded
  };
  next.onerror = () => console.error("Could not load frozen screen");
  next.src = schemeUrl("frozen", "glim") + "?t=" + Date.now();
}

// The screen as opaque RGBA rows (a Uint8ClampedArray): put once into the canvas every later
// draw and pixel read takes from, with no decode.
function fromShared({ width, height, data, release }) {
  const ctx = makeCanvas(width, height).getContext("2d", { willReadFrequently: true });
  ctx.putImageData(new ImageData(data, width, height), 0, 0);
  // Gives the rows' 33 MB (at 4K) back now: the collector's next pass could be many captures
  // away.
  if (release) release();
  return ctx.canvas;
}

// A hidden overlay holds no image: a new capture brings its own, and a 4K screen kept
// decoded and as loaded is about 64 MB. A load on its way goes on: a page still loading when
// the overlay hid for a capture elsewhere was seen to hear that capture before the hide.
function dropImage() {
  const loaded = S.img instanceof HTMLImageElement;
  if (S.img) release(S.img);
  S.img = null;
  if (!loaded) return; // a canvas has given its pixels back already
  // The engine lets go of a document's resources that nobody holds only when a load of
  // that document ends; without one the closed capture's image stays until the next.
  // No path of that name: the load ends at once with nothing in it.
  const nudge = new Image();
  nudge.onload = nudge.onerror = () => release(nudge);
  nudge.src = schemeUrl("released", "glim") + "?t=" + Date.now();
}

// The engine frees an image's pixels only when its element is collected, which can be many
// captures later (a 4K screen holds about 64 MB decoded and as loaded): the old one lets go now.
// A canvas gives its pixels back once it has none.
function release(img) {
  if (img instanceof HTMLCanvasElement) {
    img.width = img.height = 0;
    return;
  }
  img.onload = img.onerror = null;
  img.removeAttribute("src");
}

// `shown`: the window is shown with the native picture (it always is for shared pixels), so
// the page is ready once its frames have begun, even if it is not visible yet.
function adoptImage(next, W, H, load, shown = false) {
  dropCopies();
  if (S.img && S.img !== next) release(S.img);
  S.img = next;
  S.W = W;
  S.H = H;
  reset();
  setWindows(arriving && arriving.load === load ? arriving.windows : null);
  adoptLayers(next);
  render();
  releaseInput();
  // The window shows this image natively until the page says ready; the page's frame with it
  // must have reached the window by then, which it has once the next frame has begun.
  // The first capture ever is told so in the answer, and points to the key help.
  // A hidden page gets no frames; its window shows only once it has said ready, unless it is
  // shown already or about to be.
  const ready = () => {
    if (load !== loads) return;
    invoke("overlay_ready").then(
      (r) => {
        if (r && r.keyHint) showKeyHint();
      },
      () => {},
    );
  };
  if (document.hidden && !shown) ready();
  else requestAnimationFrame(() => requestAnimationFrame(ready));
}

function reset() {
  cancelText();
  dropPendingMove();
  forgetPointer();
  Object.assign(S, {
    phase: "idle",
    sel: null,
    anchor: null,
    drag: null,
    draft: null,
    objects: [],
    redoStack: [],
    busy: false,
  });
  applyTool("move");
  closePicker();
  showHelp(false);
  hideKeyHint();
  hideBadge();
  hideBars();
  hideOutline();
  show($("size-tag"), false);
  show($("hint"), true);
  // A magnifier left from the previous capture would show stale pixels.
  updateLoupe(null, false);
  updateUndo();
  paintDraft();
  render();
}

function closeOverlay() {
  invoke("close_overlay");
}

// Escape closes an open panel first, the overlay only when none is open.
function escape() {
  if (helpOpen()) showHelp(false);
  else if (pickerOpen()) closePicker();
  else closeOverlay();
}

async function scrollCapture() {
  if (S.busy || S.phase !== "selected") return;
  const { x, y, w, h } = S.sel;
  try {
    await invoke("start_scroll_capture", { x, y, width: w, height: h });
  } catch (err) {
    showToast("Something went wrong: " + String(err));
  }
}

function buildColors() {
  const box = $("colors");
  COLORS.forEach((c, i) => {
    const b = document.createElement("button");
    b.className = i === 0 ? "dot on" : "dot";
    b.dataset.color = c;
    b.style.background = c;
    b.setAttribute("aria-label", c);
    b.addEventListener("click", () => setColor(c));
    box.insertBefore(b, $("more-colors"));
  });
}

function wire() {
  buildColors();
  const done = (kind) => () => finish(kind, showToast);
  for (const b of document.querySelectorAll("[data-tool]"))
    b.addEventListener("click", () => chooseTool(b.dataset.tool));
  $("fill").addEventListener("click", () => setFill(!S.fill));
  for (const b of document.querySelectorAll("[data-size]"))
    b.addEventListener("click", () => setSize(Number(b.dataset.size)));
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  for (const kind of ["copy", "save", "pin", "open", "text"]) $("act-" + kind).addEventListener("click", done(kind));
  $("act-scroll").addEventListener("click", scrollCapture);
  $("act-close").addEventListener("click", closeOverlay);
  for (const el of [$("toolbar"), $("actions"), $("text-input"), $("keys-help")]) {
    el.addEventListener("pointerdown", (e) => e.stopPropagation());
  }
  $("keys-help").addEventListener("click", () => showHelp(false));
  wireTextBox({ add: addObject, render });
  wirePicker();
  wireWheel();
  wireInput({
    finish: (kind) => finish(kind, showToast),
    close: escape,
    scroll: scrollCapture,
    help: () => showHelp(!helpOpen()),
  });
  window.addEventListener("resize", () => {
    render();
    if (S.phase === "selected") placeBars();
  });
  window.addEventListener("contextmenu", (e) => e.preventDefault());
  // Clicks elsewhere, toolbar buttons included, must not take the focus from the text box.
  window.addEventListener("mousedown", (e) => {
    if (e.target !== $("text-input")) e.preventDefault();
  });
  listen("capture-ready", loadFrozen);
  listen("frozen-frame", frozenFrame);
  listen("pointer-pixels", (m) => tellPointer(m.payload || {}));
  listen("overlay-hidden", () => {
    awaited = null;
    arriving = null;
    setWindows(null);
    setEarly(null);
    dropCopies();
    clearLayers();
    reset();
    dropImage();
  });
  updateUndo();
}

wire();
