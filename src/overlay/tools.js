// SPDX-License-Identifier: MIT
// The annotation tools, one entry each: the key that picks it, how a press starts it,
// how a move updates the draft, what the release keeps, how its object paints and
// which rectangle a draft of it covers (for repainting only that).
import { S, FILL_ALPHA, k, lw } from "./state.js";
import { pixelated } from "./copies.js";
import { boxOf, grow } from "./geometry.js";
import { openText, FONT_FAMILY, textOutline } from "./textbox.js";

function drawPath(c, pts) {
  c.beginPath();
  c.moveTo(pts[0].x, pts[0].y);
  for (let i = 1; i < pts.length - 1; i++) {
    const a = pts[i],
      b = pts[i + 1];
    c.quadraticCurveTo(a.x, a.y, (a.x + b.x) / 2, (a.y + b.y) / 2);
  }
  const last = pts[pts.length - 1];
  c.lineTo(last.x, last.y);
  c.stroke();
}

function ptsBounds(pts) {
  let x0 = Infinity,
    y0 = Infinity,
    x1 = -Infinity,
    y1 = -Infinity;
  for (const p of pts) {
    x0 = Math.min(x0, p.x);
    y0 = Math.min(y0, p.y);
    x1 = Math.max(x1, p.x);
    y1 = Math.max(y1, p.y);
  }
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

const headLength = (o) => Math.max(12 * k(), 3.2 * o.w);

// Freehand tools keep every sampled point.
const path = (type, draw, reach) => ({
  start: (p) => ({ type, pts: [p], color: S.color, w: lw() }),
  update: (d, p) => {
    d.pts.push(p);
  },
  keep: (d) => d.pts.length >= 2,
  draw,
  bounds: (o) => grow(ptsBounds(o.pts), reach(o)),
});

// What Shift does to the far end of a two-point draft.
function snap45(d, p) {
  const q = Math.PI / 4;
  const a = Math.round(Math.atan2(p.y - d.y1, p.x - d.x1) / q) * q;
  const len = Math.hypot(p.x - d.x1, p.y - d.y1);
  d.x2 = d.x1 + Math.cos(a) * len;
  d.y2 = d.y1 + Math.sin(a) * len;
}

// The larger side on both axes, each keeping its direction, as a Shift selection does.
function square(d, p) {
  const dx = p.x - d.x1,
    dy = p.y - d.y1;
  const m = Math.max(Math.abs(dx), Math.abs(dy));
  d.x2 = d.x1 + (dx < 0 ? -1 : 1) * m;
  d.y2 = d.y1 + (dy < 0 ? -1 : 1) * m;
}

// Two-point tools: a press and a drag give the two ends. Shapes take the fill setting
// current when they start.
const span = (type, draw, reach, { shift = null, fills = false } = {}) => ({
  start: (p) => ({
    type,
    x1: p.x,
    y1: p.y,
    x2: p.x,
    y2: p.y,
    color: S.color,
    w: lw(),
    ...(fills ? { fill: S.fill } : {}),
  }),
  update: (d, p, held) => {
    d.x2 = p.x;
    d.y2 = p.y;
    if (shift && held) shift(d, p);
  },
  keep: (d) => Math.hypot(d.x2 - d.x1, d.y2 - d.y1) >= 3,
  draw,
  bounds: (o) => grow(boxOf(o), reach(o)),
});

function drawPen(c, o) {
  c.lineWidth = o.w;
  c.lineCap = "round";
  drawPath(c, o.pts);
}

function drawMarker(c, o) {
  c.globalAlpha = 0.38;
  c.globalCompositeOperation = "multiply";
  c.lineWidth = 4.5 * o.w;
  c.lineCap = "butt";
  drawPath(c, o.pts);
}

function drawLine(c, o) {
  c.lineWidth = o.w;
  c.lineCap = "round";
  c.beginPath();
  c.moveTo(o.x1, o.y1);
  c.lineTo(o.x2, o.y2);
  c.stroke();
}

function drawArrow(c, o) {
  const a = Math.atan2(o.y2 - o.y1, o.x2 - o.x1);
  const h = headLength(o);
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

// The fill lies under the outline, which stays at full strength.
function fillShape(c, o) {
  if (!o.fill) return;
  c.globalAlpha = FILL_ALPHA;
  c.fill();
  c.globalAlpha = 1;
}

function drawRect(c, o) {
  const r = boxOf(o);
  c.lineWidth = o.w;
  c.beginPath();
  c.rect(r.x, r.y, r.w, r.h);
  fillShape(c, o);
  c.stroke();
}

// The ellipse inside the dragged box; a flat box gives a straight stroke.
function drawEllipse(c, o) {
  const r = boxOf(o);
  c.lineWidth = o.w;
  c.beginPath();
  c.ellipse(r.x + r.w / 2, r.y + r.h / 2, r.w / 2, r.h / 2, 0, 0, Math.PI * 2);
  fillShape(c, o);
  c.stroke();
}

function drawBlur(c, o) {
  const r = boxOf(o);
  if (!(r.w > 0 && r.h > 0)) return;
  // Only the part over the image has pixels to copy; engines differ on source rects beyond it.
  const x0 = Math.max(0, r.x),
    y0 = Math.max(0, r.y);
  const x1 = Math.min(S.W, r.x + r.w),
    y1 = Math.min(S.H, r.y + r.h);
  if (x1 > x0 && y1 > y0) c.drawImage(pixelated(), x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
}

// `size` is the stroke width in CSS pixels the step was placed with.
const stepRadius = (o) => (10 + 2 * o.size) * k();

function drawStep(c, o) {
  const f = k();
  const r = stepRadius(o);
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

// Lines are laid out as the text box lays them out (line height 1.2, the glyphs
// centred in each line box on the font's own ascent and descent), so committed text
// stays where it was typed.
function drawText(c, o) {
  c.font = "600 " + o.font + "px " + FONT_FAMILY;
  c.textBaseline = "alphabetic";
  const m = c.measureText("Hg");
  const lineHeight = 1.2 * o.font;
  const ascent = m.fontBoundingBoxAscent,
    descent = m.fontBoundingBoxDescent;
  const baseline = (lineHeight - ascent - descent) / 2 + ascent;
  const outline = textOutline(o.color, o.font);
  c.lineWidth = outline.width;
  c.strokeStyle = outline.color;
  o.text.split("\n").forEach((line, i) => {
    const y = o.y + i * lineHeight + baseline;
    c.strokeText(line, o.x, y);
    c.fillText(line, o.x, y);
  });
}

// In toolbar order; `name` is the tool's name in its tip and in the key help.
export const TOOLS = {
  pen: { key: "p", name: "Pen", ...path("pen", drawPen, (o) => o.w) },
  line: { key: "l", name: "Line", ...span("line", drawLine, (o) => o.w, { shift: snap45 }) },
  arrow: {
    key: "a",
    name: "Arrow",
    ...span("arrow", drawArrow, (o) => Math.max(o.w, headLength(o)), { shift: snap45 }),
  },
  rect: { key: "r", name: "Box", ...span("rect", drawRect, (o) => o.w, { fills: true }) },
  ellipse: { key: "e", name: "Ellipse", ...span("ellipse", drawEllipse, (o) => o.w, { shift: square, fills: true }) },
  marker: { key: "h", name: "Highlighter", ...path("marker", drawMarker, (o) => 2.25 * o.w) },
  text: { key: "t", name: "Text", open: openText, draw: drawText },
  // Complete at the press: no draft.
  step: {
    key: "n",
    name: "Numbered step",
    place: (p) => ({
      type: "step",
      x: p.x,
      y: p.y,
      n: S.objects.filter((o) => o.type === "step").length + 1,
      color: S.color,
      size: S.width,
    }),
    draw: drawStep,
  },
  blur: { key: "b", name: "Blur", ...span("blur", drawBlur, () => 0) },
};

// "move" adjusts the selection and draws nothing.
export const MOVE_TOOL = { key: "v", name: "Adjust area" };

// Letter to tool.
export const TOOL_KEYS = Object.fromEntries([
  [MOVE_TOOL.key, "move"],
  ...Object.entries(TOOLS).map(([t, e]) => [e.key, t]),
]);

export function drawObject(c, o) {
  c.save();
  c.strokeStyle = o.color;
  c.fillStyle = o.color;
  c.lineJoin = "round";
  TOOLS[o.type].draw(c, o);
  c.restore();
}
