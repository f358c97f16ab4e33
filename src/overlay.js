"use strict";
// Overlay page: the frozen screen, the area selection, annotations, magnifier,
// toolbars, text entry and the PNG export. Every coordinate kept here is in image
// pixels (physical pixels of the captured monitor) so that an export is pixel-exact.

const COLORS = ["#ef4444", "#f59e0b", "#22c55e", "#2563eb", "#111827", "#ffffff"];
const SIZES = [
  { label: "S", w: 2, font: 16, tip: "Thin · 1" },
  { label: "M", w: 4, font: 22, tip: "Medium · 2" },
  { label: "L", w: 7, font: 32, tip: "Thick · 3" },
];
const CURSORS = {
  nw: "nwse-resize", se: "nwse-resize", ne: "nesw-resize", sw: "nesw-resize",
  n: "ns-resize", s: "ns-resize", e: "ew-resize", w: "ew-resize",
};
const TOOL_KEYS = {
  v: "move", p: "pen", l: "line", a: "arrow", r: "rect", h: "marker", t: "text", n: "step", b: "blur",
};
const DIM = "rgba(10, 14, 25, 0.48)";
const BLUE = "#3b82f6";
const PIXEL = 12; // blur block size
const LOUPE_N = 21; // source pixels across the magnifier
const LOUPE_Z = 8; // canvas pixels per source pixel
const FONT_FAMILY = '"Segoe UI", Arial, sans-serif';

let img = null;
let srcCtx = null;
let pixCanvas = null;
let W = 0;
let H = 0;
let phase = "idle";
let sel = null;
let anchor = null;
let drag = null;
let tool = "move";
let color = COLORS[0];
let sizeIdx = 1;
let objects = [];
let redoStack = [];
let draft = null;
let textAt = null;
let busy = false;
let toastTimer = 0;

const $ = (id) => document.getElementById(id);
const stage = $("stage");
const ctx = stage.getContext("2d");
const loupe = $("loupe");
const loupeCtx = loupe.getContext("2d");
const loupeInfo = $("loupe-info");
const sizeTag = $("size-tag");
const hint = $("hint");
const toolbar = $("toolbar");
const actions = $("actions");
const textInput = $("text-input");
const toast = $("toast");

const show = (el, on) => { el.hidden = !on; };
// When the range is empty (a bar wider than the screen) the low end wins.
const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

function makeCanvas(w, h) {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
}

// ---- coordinate model -------------------------------------------------------

function k() { return W > 0 ? W / window.innerWidth : 1; }
function toImg(e) { const f = k(); return { x: Math.round(e.clientX * f), y: Math.round(e.clientY * f) }; }
function toCss(v) { return v / k(); }
function lw() { return SIZES[sizeIdx].w * k(); }

function norm(r) {
  return { x: Math.min(r.x, r.x + r.w), y: Math.min(r.y, r.y + r.h), w: Math.abs(r.w), h: Math.abs(r.h) };
}

function clampSel(r) {
  const x = clamp(r.x, 0, W - 1);
  const y = clamp(r.y, 0, H - 1);
  return { x, y, w: Math.max(1, Math.min(r.w, W - x)), h: Math.max(1, Math.min(r.h, H - y)) };
}

function inside(p, r) {
  return !!r && r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y && p.y <= r.y + r.h;
}

function handlesOf(r) {
  const { x, y, w, h } = r;
  return [
    { id: "nw", x, y }, { id: "n", x: x + w / 2, y }, { id: "ne", x: x + w, y },
    { id: "w", x, y: y + h / 2 }, { id: "e", x: x + w, y: y + h / 2 },
    { id: "sw", x, y: y + h }, { id: "s", x: x + w / 2, y: y + h }, { id: "se", x: x + w, y: y + h },
  ];
}

function hitHandle(p) {
  if (!sel) return null;
  const d = 9 * k();
  const h = handlesOf(sel).find((q) => Math.abs(q.x - p.x) <= d && Math.abs(q.y - p.y) <= d);
  return h ? h.id : null;
}

// ---- loading and lifecycle --------------------------------------------------

function loadFrozen() {
  const next = new Image();
  next.crossOrigin = "anonymous"; // keeps the canvases readable for pixel reads and export
  next.onload = () => adoptImage(next);
  next.onerror = () => console.error("Could not load frozen screen");
  next.src = glimra.schemeUrl("frozen", "glim") + "?t=" + Date.now();
}

function adoptImage(next) {
  img = next;
  W = next.naturalWidth;
  H = next.naturalHeight;
  stage.width = W;
  stage.height = H;
  srcCtx = makeCanvas(W, H).getContext("2d", { willReadFrequently: true });
  srcCtx.drawImage(next, 0, 0);
  // Pixelated copy: one flat block per cell of a grid anchored at the image's corner.
  const small = makeCanvas(Math.max(1, Math.ceil(W / PIXEL)), Math.max(1, Math.ceil(H / PIXEL)));
  small.getContext("2d").drawImage(next, 0, 0, small.width, small.height);
  pixCanvas = makeCanvas(W, H);
  const pc = pixCanvas.getContext("2d");
  pc.imageSmoothingEnabled = false;
  pc.drawImage(small, 0, 0, W, H);
  reset();
  render();
  glimra.invoke("overlay_ready");
}

function reset() {
  cancelText();
  phase = "idle";
  sel = null;
  anchor = null;
  drag = null;
  draft = null;
  objects = [];
  redoStack = [];
  busy = false;
  applyTool("move");
  hideBars();
  show(sizeTag, false);
  show(hint, true);
  // A magnifier left from the previous capture would show stale pixels.
  updateLoupe(null, false);
  updateUndo();
}

function closeOverlay() { glimra.invoke("close_overlay"); }

// ---- tools, sizes, colours, undo ---------------------------------------------

function applyTool(t) {
  tool = t;
  for (const b of document.querySelectorAll("[data-tool]")) b.classList.toggle("on", b.dataset.tool === t);
  document.body.style.cursor = t === "text" ? "text" : "crosshair";
}

function setTool(t) {
  commitText();
  applyTool(t);
  render();
}

function setSize(i) {
  sizeIdx = i;
  for (const b of document.querySelectorAll("[data-size]")) b.classList.toggle("on", Number(b.dataset.size) === i);
  if (textAt) {
    textInput.style.fontSize = SIZES[i].font + "px";
    fitText(); // the box follows the new font size at once, not only at the next keystroke
  }
}

function setColor(c) {
  color = c;
  for (const b of document.querySelectorAll("[data-color]")) b.classList.toggle("on", b.dataset.color === c);
  textInput.style.color = c;
}

function updateUndo() {
  $("undo").disabled = objects.length === 0;
  $("redo").disabled = redoStack.length === 0;
}

function undo() {
  if (!objects.length) return;
  redoStack.push(objects.pop());
  updateUndo();
  render();
}

function redo() {
  if (!redoStack.length) return;
  objects.push(redoStack.pop());
  updateUndo();
  render();
}

function addObject(o) {
  objects.push(o);
  redoStack = [];
  updateUndo();
}

// ---- painting the stage -----------------------------------------------------

function render() {
  if (!img) return;
  ctx.clearRect(0, 0, W, H);
  ctx.drawImage(img, 0, 0);
  if (sel && sel.w > 0 && sel.h > 0) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(sel.x, sel.y, sel.w, sel.h);
    ctx.clip();
    for (const o of objects) drawObject(ctx, o);
    if (draft) drawObject(ctx, draft);
    ctx.restore();
  }
  ctx.fillStyle = DIM;
  ctx.beginPath();
  ctx.rect(0, 0, W, H);
  if (sel) ctx.rect(sel.x, sel.y, sel.w, sel.h);
  ctx.fill("evenodd");
  if (!sel) return;
  const f = k();
  ctx.save();
  ctx.strokeStyle = BLUE;
  ctx.lineWidth = 1.5 * f;
  ctx.strokeRect(sel.x + 0.5, sel.y + 0.5, sel.w - 1, sel.h - 1);
  if (phase === "selected" && tool === "move") {
    const s = 7 * f;
    ctx.fillStyle = "#fff";
    for (const h of handlesOf(sel)) {
      ctx.fillRect(h.x - s / 2, h.y - s / 2, s, s);
      ctx.strokeRect(h.x - s / 2, h.y - s / 2, s, s);
    }
  }
  ctx.restore();
  showSizeTag();
}

function showSizeTag() {
  sizeTag.textContent = sel.w + " \u00d7 " + sel.h;
  const top = toCss(sel.y) - 26;
  sizeTag.style.left = toCss(sel.x) + "px";
  sizeTag.style.top = (top < 4 ? toCss(sel.y) + 4 : top) + "px";
  show(sizeTag, true);
}

// ---- pointer ----------------------------------------------------------------

function startsSelection(p) {
  if (phase === "idle") return true;
  return phase === "selected" && tool === "move" && !inside(p, sel) && !hitHandle(p) && objects.length === 0;
}

function onPointerDown(e) {
  if (e.button !== 0 || !img || busy) return;
  if (textAt) { commitText(); return; }
  const p = toImg(e);
  stage.setPointerCapture(e.pointerId);
  if (startsSelection(p)) {
    phase = "selecting";
    anchor = p;
    sel = { x: p.x, y: p.y, w: 0, h: 0 };
    show(hint, false);
    hideBars();
    render();
    return;
  }
  if (phase !== "selected") return;
  if (tool === "move") {
    const h = hitHandle(p);
    if (!h && !inside(p, sel)) return;
    drag = h ? { mode: "resize", handle: h, start: p, orig: { ...sel } } : { mode: "move", start: p, orig: { ...sel } };
    hideBars();
    return;
  }
  if (inside(p, sel)) startTool(p);
}

function selectTo(p, square) {
  let w = p.x - anchor.x;
  let h = p.y - anchor.y;
  if (square) {
    const m = Math.max(Math.abs(w), Math.abs(h));
    w = (w < 0 ? -1 : 1) * m;
    h = (h < 0 ? -1 : 1) * m;
  }
  sel = clampSel(norm({ x: anchor.x, y: anchor.y, w, h }));
}

function dragTo(p) {
  const dx = p.x - drag.start.x;
  const dy = p.y - drag.start.y;
  const o = drag.orig;
  if (drag.mode === "move") {
    sel = { x: Math.max(0, Math.min(W - o.w, o.x + dx)), y: Math.max(0, Math.min(H - o.h, o.y + dy)), w: o.w, h: o.h };
    return;
  }
  const r = { ...o };
  const id = drag.handle;
  if (id.includes("w")) { r.x = o.x + dx; r.w = o.w - dx; }
  if (id.includes("e")) r.w = o.w + dx;
  if (id.includes("n")) { r.y = o.y + dy; r.h = o.h - dy; }
  if (id.includes("s")) r.h = o.h + dy;
  sel = clampSel(norm(r));
}

function onPointerMove(e) {
  if (!img) return;
  const p = toImg(e);
  updateLoupe(e, phase === "idle" || phase === "selecting" || (!!drag && drag.mode === "resize"));
  if (phase === "selecting") { selectTo(p, e.shiftKey); render(); return; }
  if (drag) { dragTo(p); render(); return; }
  if (draft) { updateDraft(p, e.shiftKey); return; }
  if (phase === "selected" && tool === "move") {
    const h = hitHandle(p);
    document.body.style.cursor = h ? CURSORS[h] : inside(p, sel) ? "move" : "crosshair";
  }
}

function onPointerUp(e) {
  if (phase === "selecting") {
    if (!sel || sel.w < 4 || sel.h < 4) {
      phase = "idle";
      sel = null;
      show(hint, true);
      show(sizeTag, false);
    } else {
      phase = "selected";
      placeBars();
    }
    updateLoupe(e, false);
    render();
    return;
  }
  if (drag) { drag = null; placeBars(); render(); return; }
  if (draft) finishDraft();
}

// ---- keyboard ---------------------------------------------------------------

function nudge(e, key) {
  const step = e.shiftKey ? 10 : 1;
  const d = { arrowleft: [-step, 0], arrowright: [step, 0], arrowup: [0, -step], arrowdown: [0, step] }[key];
  if (!d) return;
  const [dx, dy] = d;
  sel = e.altKey
    ? clampSel({ x: sel.x, y: sel.y, w: sel.w + dx, h: sel.h + dy })
    : clampSel({ x: sel.x + dx, y: sel.y + dy, w: sel.w, h: sel.h });
  render();
  placeBars();
}

function onKeyDown(e) {
  if (e.key === "Escape") { e.preventDefault(); closeOverlay(); return; }
  if (phase !== "selected") return;
  const ctrl = e.ctrlKey || e.metaKey;
  const key = (e.key || "").toLowerCase(); // some synthetic key events carry no key name
  const act = (fn) => { e.preventDefault(); fn(); };
  if (ctrl && key === "c") return act(() => finish("copy"));
  if (key === "enter") return act(() => finish("copy"));
  if (ctrl && key === "s") return act(() => finish("save"));
  if (ctrl && (key === "y" || (e.shiftKey && key === "z"))) return act(redo);
  if (ctrl && key === "z") return act(undo);
  if (!ctrl && key.length === 1 && TOOL_KEYS[key]) return setTool(TOOL_KEYS[key]);
  if (!ctrl && key === "s") return setSize((sizeIdx + 1) % 3);
  if (!ctrl && (key === "1" || key === "2" || key === "3")) return setSize(Number(key) - 1);
  if (key.startsWith("arrow")) act(() => nudge(e, key));
}

// ---- annotation objects -------------------------------------------------------

function startTool(p) {
  if (tool === "text") { openText(p); return; }
  if (tool === "step") {
    const n = objects.filter((o) => o.type === "step").length + 1;
    addObject({ type: "step", x: p.x, y: p.y, n, color, size: sizeIdx });
    render();
    return;
  }
  if (tool === "pen" || tool === "marker") draft = { type: tool, pts: [p], color, w: lw() };
  else draft = { type: tool, x1: p.x, y1: p.y, x2: p.x, y2: p.y, color, w: lw() };
}

function updateDraft(p, shift) {
  if (draft.pts) {
    draft.pts.push(p);
  } else {
    draft.x2 = p.x;
    draft.y2 = p.y;
    if (shift && (draft.type === "line" || draft.type === "arrow")) {
      const q = Math.PI / 4;
      const a = Math.round(Math.atan2(p.y - draft.y1, p.x - draft.x1) / q) * q;
      const len = Math.hypot(p.x - draft.x1, p.y - draft.y1);
      draft.x2 = draft.x1 + Math.cos(a) * len;
      draft.y2 = draft.y1 + Math.sin(a) * len;
    }
  }
  render();
}

function finishDraft() {
  const d = draft;
  const tooSmall = d.pts ? d.pts.length < 2 : Math.hypot(d.x2 - d.x1, d.y2 - d.y1) < 3;
  if (!tooSmall) addObject(d);
  draft = null;
  render();
}

function drawPath(c, pts) {
  c.beginPath();
  c.moveTo(pts[0].x, pts[0].y);
  for (let i = 1; i < pts.length - 1; i++) {
    const a = pts[i], b = pts[i + 1];
    c.quadraticCurveTo(a.x, a.y, (a.x + b.x) / 2, (a.y + b.y) / 2);
  }
  const last = pts[pts.length - 1];
  c.lineTo(last.x, last.y);
  c.stroke();
}

function drawArrow(c, o) {
  const a = Math.atan2(o.y2 - o.y1, o.x2 - o.x1);
  const h = Math.max(12 * k(), 3.2 * o.w);
  c.lineWidth = o.w;
  c.lineCap = "round";
  c.beginPath();
  c.moveTo(o.x1, o.y1);
  c.lineTo(o.x2 - Math.cos(a) * 0.6 * h, o.y2 - Math.sin(a) * 0.6 * h);
  c.stroke();
  c.beginPath();
  c.moveTo(o.x2, o.y2);
  c.lineTo(o.x2 - h * Math.cos(a - Math.PI / 7), o.y2 - h * Math.sin(a - Math.PI / 7));
  c.lineTo(o.x2 - h * Math.cos(a + Math.PI / 7), o.y2 - h * Math.sin(a + Math.PI / 7));
  c.closePath();
  c.fill();
}

function drawBlur(c, o) {
  const r = norm({ x: o.x1, y: o.y1, w: o.x2 - o.x1, h: o.y2 - o.y1 });
  if (!(r.w > 0 && r.h > 0)) return;
  // Only the part over the image has pixels to copy; engines differ on source rects beyond it.
  const x0 = Math.max(0, r.x), y0 = Math.max(0, r.y);
  const x1 = Math.min(W, r.x + r.w), y1 = Math.min(H, r.y + r.h);
  if (x1 > x0 && y1 > y0) c.drawImage(pixCanvas, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
}

function drawStep(c, o) {
  const f = k();
  const r = (10 + 2 * SIZES[o.size].w) * f;
  c.beginPath();
  c.arc(o.x, o.y, r, 0, Math.PI * 2);
  c.fill();
  c.strokeStyle = "#fff";
  c.lineWidth = 2 * f;
  c.stroke();
  c.fillStyle = o.color === "#ffffff" ? "#111827" : "#fff";
  c.font = "700 " + Math.round(1.1 * r) + "px " + FONT_FAMILY;
  c.textAlign = "center";
  c.textBaseline = "middle";
  c.fillText(String(o.n), o.x, o.y + 0.04 * r);
}

function drawText(c, o) {
  c.font = "600 " + o.font + "px " + FONT_FAMILY;
  c.textBaseline = "top";
  c.lineWidth = Math.max(2, o.font / 7);
  c.strokeStyle = o.color === "#ffffff" ? "rgba(0,0,0,.55)" : "rgba(255,255,255,.85)";
  o.text.split("\n").forEach((line, i) => {
    const y = o.y + i * 1.2 * o.font;
    c.strokeText(line, o.x, y);
    c.fillText(line, o.x, y);
  });
}

function drawObject(c, o) {
  c.save();
  c.strokeStyle = o.color;
  c.fillStyle = o.color;
  c.lineJoin = "round";
  switch (o.type) {
    case "pen":
      c.lineWidth = o.w;
      c.lineCap = "round";
      drawPath(c, o.pts);
      break;
    case "marker":
      c.globalAlpha = 0.38;
      c.globalCompositeOperation = "multiply";
      c.lineWidth = 4.5 * o.w;
      c.lineCap = "butt";
      drawPath(c, o.pts);
      break;
    case "line":
      c.lineWidth = o.w;
      c.lineCap = "round";
      c.beginPath();
      c.moveTo(o.x1, o.y1);
      c.lineTo(o.x2, o.y2);
      c.stroke();
      break;
    case "arrow": drawArrow(c, o); break;
    case "rect": {
      const r = norm({ x: o.x1, y: o.y1, w: o.x2 - o.x1, h: o.y2 - o.y1 });
      c.lineWidth = o.w;
      c.strokeRect(r.x, r.y, r.w, r.h);
      break;
    }
    case "blur": drawBlur(c, o); break;
    case "step": drawStep(c, o); break;
    case "text": drawText(c, o); break;
  }
  c.restore();
}

// ---- magnifier ----------------------------------------------------------------

function hex2(v) { return v.toString(16).padStart(2, "0"); }

function updateLoupe(e, on) {
  if (!on || !img) { show(loupe, false); show(loupeInfo, false); return; }
  const p = toImg(e);
  const c = loupeCtx;
  const size = LOUPE_N * LOUPE_Z;
  c.imageSmoothingEnabled = false;
  c.fillStyle = "#111";
  c.fillRect(0, 0, size, size);
  // Clip the 21 x 21 source square to the image by hand; beyond it the fill stays.
  const sx = p.x - (LOUPE_N - 1) / 2, sy = p.y - (LOUPE_N - 1) / 2;
  const x0 = Math.max(0, sx), y0 = Math.max(0, sy);
  const x1 = Math.min(W, sx + LOUPE_N), y1 = Math.min(H, sy + LOUPE_N);
  if (x1 > x0 && y1 > y0) {
    c.drawImage(img, x0, y0, x1 - x0, y1 - y0,
      (x0 - sx) * LOUPE_Z, (y0 - sy) * LOUPE_Z, (x1 - x0) * LOUPE_Z, (y1 - y0) * LOUPE_Z);
  }
  c.strokeStyle = "rgba(59,130,246,.9)";
  c.lineWidth = 2;
  c.strokeRect(80, 80, 8, 8);
  const d = srcCtx.getImageData(clamp(p.x, 0, W - 1), clamp(p.y, 0, H - 1), 1, 1).data;
  const hex = ("#" + hex2(d[0]) + hex2(d[1]) + hex2(d[2])).toUpperCase();
  $("loupe-pos").textContent = p.x + ", " + p.y;
  $("loupe-swatch").style.background = hex;
  $("loupe-hex").textContent = hex;
  let lx = e.clientX + 22, ly = e.clientY + 22;
  if (lx + 130 > window.innerWidth) lx = e.clientX - 134;
  if (ly + 160 > window.innerHeight) ly = e.clientY - 164;
  loupe.style.left = lx + "px";
  loupe.style.top = ly + "px";
  loupeInfo.style.left = lx + "px";
  loupeInfo.style.top = ly + 118 + "px";
  show(loupe, true);
  show(loupeInfo, true);
}

// ---- toolbar and action bar ---------------------------------------------------

function hideBars() { show(toolbar, false); show(actions, false); }

function placeBars() {
  const f = k();
  const r = { x: sel.x / f, y: sel.y / f, w: sel.w / f, h: sel.h / f };
  const vw = window.innerWidth, vh = window.innerHeight;
  show(toolbar, true);
  show(actions, true);
  const { width: tw, height: th } = toolbar.getBoundingClientRect(); // fractional, unlike offsetWidth
  let ty = r.y + r.h + 8;
  if (ty + th > vh - 4) ty = r.y - th - 8;
  if (ty < 4) ty = r.y + r.h - th - 8;
  const tx = clamp(r.x + r.w - tw, 4, vw - tw - 4);
  toolbar.style.left = tx + "px";
  toolbar.style.top = ty + "px";
  toolbar.classList.toggle("tips-below", ty < 50);
  const { width: aw, height: ah } = actions.getBoundingClientRect();
  let ax = r.x + r.w + 8;
  if (ax + aw > vw - 4) ax = r.x - aw - 8;
  if (ax < 4) ax = r.x + r.w - aw - 8;
  const ay = clamp(r.y + r.h - ah, 4, vh - ah - 4);
  actions.style.left = ax + "px";
  actions.style.top = ay + "px";
}

// ---- text box -------------------------------------------------------------------

function openText(p) {
  commitText();
  textAt = p;
  const f = SIZES[sizeIdx].font;
  textInput.value = "";
  textInput.style.left = toCss(p.x) + "px";
  textInput.style.top = toCss(p.y) + "px";
  textInput.style.fontSize = f + "px";
  textInput.style.color = color;
  textInput.style.width = "60px";
  textInput.style.height = 1.3 * f + "px";
  show(textInput, true);
  textInput.focus();
}

function fitText() {
  const f = parseFloat(textInput.style.fontSize);
  const lines = textInput.value.split("\n");
  const longest = Math.max(2, ...lines.map((l) => l.length));
  textInput.style.width = Math.max(60, longest * f * 0.62 + 12) + "px";
  textInput.style.height = lines.length * f * 1.2 + 6 + "px";
}

function commitText() {
  if (!textAt) return;
  const text = textInput.value.replace(/[ \t\r\n]+$/, "");
  if (text) addObject({ type: "text", x: textAt.x, y: textAt.y, text, color, font: SIZES[sizeIdx].font * k() });
  cancelText();
  render();
}

function cancelText() {
  textAt = null;
  textInput.blur();
  show(textInput, false);
  textInput.value = "";
}

// ---- export -----------------------------------------------------------------------

function exportPng() {
  return new Promise((resolve, reject) => {
    const out = makeCanvas(sel.w, sel.h);
    const c = out.getContext("2d");
    c.drawImage(img, sel.x, sel.y, sel.w, sel.h, 0, 0, sel.w, sel.h);
    c.translate(-sel.x, -sel.y);
    for (const o of objects) drawObject(c, o);
    out.toBlob((blob) => {
      if (!blob) { reject(new Error("export failed")); return; }
      blob.arrayBuffer().then((buf) => resolve(new Uint8Array(buf)), reject);
    }, "image/png");
  });
}

async function finish(kind) {
  if (busy || phase !== "selected") return;
  commitText();
  busy = true;
  try {
    const bytes = await exportPng();
    await glimra.invoke(kind === "copy" ? "copy_image" : "save_image", bytes);
    // On success the native side hides the overlay; "overlay-hidden" resets the page.
  } catch (err) {
    busy = false;
    showToast("Something went wrong: " + String(err));
  }
}

function showToast(msg, ms = 1600) {
  toast.textContent = msg;
  show(toast, true);
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => show(toast, false), ms);
}

// ---- wiring -------------------------------------------------------------------------

function buildColors() {
  const box = $("colors");
  COLORS.forEach((c, i) => {
    const b = document.createElement("button");
    b.className = i === 0 ? "dot on" : "dot";
    b.dataset.color = c;
    b.style.background = c;
    b.setAttribute("aria-label", c);
    b.addEventListener("click", () => setColor(c));
    box.appendChild(b);
  });
}

function wire() {
  buildColors();
  for (const b of document.querySelectorAll("[data-tool]")) b.addEventListener("click", () => setTool(b.dataset.tool));
  for (const b of document.querySelectorAll("[data-size]")) b.addEventListener("click", () => setSize(Number(b.dataset.size)));
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  $("act-copy").addEventListener("click", () => finish("copy"));
  $("act-save").addEventListener("click", () => finish("save"));
  $("act-close").addEventListener("click", closeOverlay);
  for (const el of [toolbar, actions, textInput]) el.addEventListener("pointerdown", (e) => e.stopPropagation());
  textInput.addEventListener("input", fitText);
  textInput.addEventListener("keydown", (e) => {
    e.stopPropagation();
    if (e.key === "Escape") { e.preventDefault(); cancelText(); } else if (e.key === "Enter" && !e.shiftKey) { e.preventDefault(); commitText(); }
  });
  window.addEventListener("pointerdown", onPointerDown);
  window.addEventListener("pointermove", onPointerMove);
  window.addEventListener("pointerup", onPointerUp);
  window.addEventListener("keydown", onKeyDown);
  window.addEventListener("resize", () => { render(); if (phase === "selected") placeBars(); });
  window.addEventListener("contextmenu", (e) => e.preventDefault());
  // Clicks elsewhere, toolbar buttons included, must not take the focus from the text box.
  window.addEventListener("mousedown", (e) => { if (e.target !== textInput) e.preventDefault(); });
  glimra.listen("capture-ready", loadFrozen);
  glimra.listen("overlay-hidden", () => { ctx.clearRect(0, 0, W, H); reset(); });
  updateUndo();
}

wire();
