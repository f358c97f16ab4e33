// SPDX-License-Identifier: MIT
// Pointer and keyboard dispatch. Moves are coalesced to one repaint per frame; a
// freehand draft still keeps every sampled point.
import { $, show } from "../lib/dom.js";
import { S, toImg } from "./state.js";
import { norm, clampSel, inside, hitHandle, reachEdge } from "./geometry.js";
import { TOOLS } from "./tools.js";
import { keyOf, findKey } from "./keys.js";
import { render, paintDraft, ensureLayers } from "./render.js";
import { updateLoupe } from "./magnifier.js";
import { hideBars, placeBars } from "./bars.js";
import { commitText } from "./textbox.js";
import { pickerOpen, pickAt } from "./picker.js";
import { helpOpen, showHelp } from "./help.js";
import { addObject } from "./controls.js";
import { windowAt, outlineAt, hideOutline, selectRect, shiftChanged } from "./windows.js";

const CURSORS = {
  nw: "nwse-resize",
  se: "nwse-resize",
  ne: "nesw-resize",
  sw: "nesw-resize",
  n: "ns-resize",
  s: "ns-resize",
  e: "ew-resize",
  w: "ew-resize",
};

let pending = null; // the latest move not yet applied
// The selecting drag began before any selection: a click without a drag takes the window.
let fromIdle = false;
let frameQueued = false;
let frameTimer = 0;
// Keys whose turn has not come yet. The engine hands a key to the page at once but holds
// each pointer event until the page has taken the one before, so an Enter typed right after
// a drag can arrive before the drag's press, moves and release. Such a key is kept with its
// time stamp (taken from the windowing system, the same clock the pointer events carry) and
// runs once the gesture it followed has ended; one stamped before a press was typed before
// the gesture and is dropped, as it would have done nothing then.
let heldKeys = [];
// A display that gives frames slowly (WebKitGTK under a virtual X server gives about one
// a second) must not hold a drag back: a move waits for a frame no longer than this.
const FRAME_WAIT_MS = 20;

// From a new capture until its image is drawn the page has nothing to act on, while the
// window already shows that image natively: what the user does meanwhile waits, in order,
// instead of landing on the previous image. Escape is never held.
let held = null;
// The window hands an Escape pressed on its own picture of a capture to the page at once and,
// in case that one was lost, again once the page has drawn. Both carry the press's time stamp;
// taken twice, the copy would close the next capture, which may be up by the time it comes.
let lastEscapeAt = -Infinity;

function gated(handler) {
  return (e) => {
    if (e.type === "keydown" && e.key === "Escape") {
      if (Math.abs(e.timeStamp - lastEscapeAt) <= 1) {
        // stamps are whole milliseconds
        // Taken, not passed on: the engine hands a key the page leaves alone back to the window,
        // which by now may be hidden, and the next key typed into the page would go instead.
        e.preventDefault();
        return;
      }
      lastEscapeAt = e.timeStamp;
      if (held) held = [];
      return handler(e);
    }
    if (!held) return handler(e);
    if (e.type === "keydown") e.preventDefault();
    held.push([handler, e]);
  };
}

export function holdInput() {
  if (!held) held = [];
}

export function releaseInput() {
  const waiting = held || [];
  held = null;
  for (const [handler, e] of waiting) handler(e);
}

function startsSelection(p) {
  if (S.phase === "idle") return true;
  return S.phase === "selected" && S.tool === "move" && !inside(p, S.sel) && !hitHandle(p) && S.objects.length === 0;
}

function startTool(p) {
  const entry = TOOLS[S.tool];
  if (entry.open) return entry.open(p);
  if (entry.place) return addObject(entry.place(p));
  S.draft = entry.start(p);
  paintDraft();
}

function onPointerDown(e) {
  if (e.button !== 0 || !S.img || S.busy) return;
  heldKeys = heldKeys.filter((k) => k.at >= e.timeStamp); // the same instant: keep it
  ensureLayers();
  flushMove();
  if (S.textAt) {
    commitText();
    return;
  }
  const p = toImg(e);
  // A press that closes the key help does nothing else; with the colour popover open it
  // takes the colour of the pixel pressed.
  if (helpOpen()) {
    showHelp(false);
    return;
  }
  if (pickerOpen()) {
    pickAt(p);
    return;
  }
  document.body.setPointerCapture(e.pointerId);
  if (startsSelection(p)) {
    fromIdle = S.phase === "idle";
    hideOutline();
    S.phase = "selecting";
    S.anchor = p;
    S.sel = { x: p.x, y: p.y, w: 0, h: 0 };
    show($("hint"), false);
    hideBars();
    render();
    return;
  }
  if (S.phase !== "selected") return;
  if (S.tool === "move") {
    const h = hitHandle(p);
    if (!h && !inside(p, S.sel)) return;
    S.drag = { mode: h ? "resize" : "move", handle: h, start: p, orig: { ...S.sel } };
    hideBars();
    return;
  }
  if (inside(p, S.sel)) startTool(p);
}

function selectTo(p, square) {
  const q = reachEdge(p);
  let w = q.x - S.anchor.x;
  let h = q.y - S.anchor.y;
  if (square) {
    const m = Math.max(Math.abs(w), Math.abs(h));
    w = (w < 0 ? -1 : 1) * m;
    h = (h < 0 ? -1 : 1) * m;
  }
  S.sel = clampSel(norm({ x: S.anchor.x, y: S.anchor.y, w, h }));
}

function dragTo(p) {
  const { drag } = S;
  const o = drag.orig;
  if (drag.mode === "move") {
    const dx = p.x - drag.start.x,
      dy = p.y - drag.start.y;
    S.sel = {
      x: Math.max(0, Math.min(S.W - o.w, o.x + dx)),
      y: Math.max(0, Math.min(S.H - o.h, o.y + dy)),
      w: o.w,
      h: o.h,
    };
    return;
  }
  const q = reachEdge(p);
  const dx = q.x - drag.start.x,
    dy = q.y - drag.start.y;
  const r = { ...o };
  const id = drag.handle;
  if (id.includes("w")) {
    r.x = o.x + dx;
    r.w = o.w - dx;
  }
  if (id.includes("e")) r.w = o.w + dx;
  if (id.includes("n")) {
    r.y = o.y + dy;
    r.h = o.h - dy;
  }
  if (id.includes("s")) r.h = o.h + dy;
  S.sel = clampSel(norm(r));
}

function applyMove(e) {
  const p = toImg(e);
  const picking = pickerOpen() && !e.target.closest?.(".bar, #picker");
  updateLoupe(e, picking || S.phase === "idle" || S.phase === "selecting" || (!!S.drag && S.drag.mode === "resize"));
  if (S.phase === "idle") {
    outlineAt(p, e.shiftKey);
  } else if (S.phase === "selecting") {
    selectTo(p, e.shiftKey);
    render();
  } else if (S.drag) {
    dragTo(p);
    render();
  } else if (S.draft) {
    TOOLS[S.draft.type].update(S.draft, p, e.shiftKey);
    paintDraft();
  } else if (S.phase === "selected" && S.tool === "move") {
    const h = hitHandle(p);
    document.body.style.cursor = h ? CURSORS[h] : inside(p, S.sel) ? "move" : "crosshair";
  }
}

function flushMove() {
  const e = pending;
  pending = null;
  if (e && S.img) applyMove(e);
}

function onPointerMove(e) {
  if (!S.img) return;
  // Freehand points are taken as they come; the paint waits for the frame.
  if (pending && S.draft && S.draft.pts) S.draft.pts.push(toImg(pending));
  pending = e;
  if (frameQueued) return;
  frameQueued = true;
  requestAnimationFrame(onFrame);
  frameTimer = setTimeout(onFrame, FRAME_WAIT_MS);
}

function onFrame() {
  if (!frameQueued) return;
  frameQueued = false;
  clearTimeout(frameTimer);
  flushMove();
}

function gestureOpen() {
  return S.phase === "selecting" || !!S.drag || !!S.draft;
}

function onPointerUp(e) {
  endGesture(e);
  const keys = heldKeys;
  heldKeys = [];
  keys.forEach((k) => runKey(k));
}

function endGesture(e) {
  flushMove();
  if (S.phase === "selecting") {
    const click = fromIdle && (!S.sel || (S.sel.w < 4 && S.sel.h < 4));
    const win = click ? windowAt(S.anchor, e.shiftKey) : null;
    if (win) {
      selectRect(win);
      return;
    }
    if (!S.sel || S.sel.w < 4 || S.sel.h < 4) {
      S.phase = "idle";
      S.sel = null;
      show($("hint"), true);
      show($("size-tag"), false);
      outlineAt(toImg(e), e.shiftKey);
    } else {
      S.phase = "selected";
      placeBars();
    }
    updateLoupe(e, false);
    render();
    return;
  }
  if (S.drag) {
    S.drag = null;
    placeBars();
    render();
    return;
  }
  if (S.draft) {
    const d = S.draft;
    S.draft = null;
    if (TOOLS[d.type].keep(d)) addObject(d);
    paintDraft();
  }
}

function runKey(k) {
  if (S.phase !== "selected") return;
  const row = findKey(k);
  if (row) row.run(k, page);
}

function onKeyDown(e) {
  const k = keyOf(e);
  const row = findKey(k);
  if (!row) return;
  if (row.prevent) e.preventDefault();
  // Ctrl+A acts before a selection too, once no gesture is under way.
  if (row.always || (row.idle && !gestureOpen())) {
    if (k.key === "escape") heldKeys = [];
    row.run(k, page);
    return;
  }
  // Without a selection a key can only belong to a gesture whose events are still coming.
  // `repeat` is no sign of a held key here: a key that hid the overlay never shows the page
  // its release, so the engine takes the next press of it for a repeat. Only the first of
  // real repeats is kept.
  if (gestureOpen() || S.phase === "idle") {
    if (!e.repeat || !heldKeys.some((h) => h.key === k.key && h.ctrl === k.ctrl)) heldKeys.push(k);
    return;
  }
  if (S.phase !== "selected") return;
  row.run(k, page);
}

// The page's own actions the keys run: finish, close, scroll, help.
let page = null;

export function wireInput(actions) {
  page = actions;
  window.addEventListener("pointerdown", gated(onPointerDown));
  window.addEventListener("pointermove", gated(onPointerMove));
  window.addEventListener("pointerup", gated(onPointerUp));
  window.addEventListener("keydown", gated(onKeyDown));
  for (const type of ["keydown", "keyup"]) {
    window.addEventListener(type, (e) => {
      if (e.key === "Shift") shiftChanged(type === "keydown");
    });
  }
}

// Drops a move left from before a reset.
export function dropPendingMove() {
  pending = null;
  heldKeys = [];
}
