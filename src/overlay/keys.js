// SPDX-License-Identifier: MIT
// The overlay's keyboard, one table: what each row matches, what it does, and how the
// key help names it. The help panel and the program's --help text are made from it.
import { S } from "./state.js";
import { clampSel } from "./geometry.js";
import { MOVE_TOOL, TOOLS } from "./tools.js";
import { render } from "./render.js";
import { placeBars } from "./bars.js";
import { setSize, nextSize, setFill, undo, redo } from "./controls.js";
import { chooseTool } from "./picker.js";
import { selectMonitor } from "./windows.js";

function nudge(k) {
  const step = k.shiftKey ? 10 : 1;
  const d = { arrowleft: [-step, 0], arrowright: [step, 0], arrowup: [0, -step], arrowdown: [0, step] }[k.key];
  if (!d) return;
  const [dx, dy] = d;
  const { sel } = S;
  S.sel = k.altKey
    ? clampSel({ x: sel.x, y: sel.y, w: sel.w + dx, h: sel.h + dy })
    : clampSel({ x: sel.x + dx, y: sel.y + dy, w: sel.w, h: sel.h });
  render();
  placeBars();
}

const upper = (key) => key.toUpperCase();
const toolRows = [["move", MOVE_TOOL], ...Object.entries(TOOLS)].map(([tool, e]) => ({
  help: [[[upper(e.key)], e.name]],
  when: (k) => !k.ctrl && k.key === e.key,
  run: () => chooseTool(tool),
}));

// A row runs as run(key, page): `page` holds what the page wires in (finish, close, scroll,
// help). The first matching row wins. `prevent` stops the browser's own use of the key; rows
// marked `always` act in every phase, those marked `idle` also before a selection, the
// others only with an area selected. `help`
// lists the keys as the user types them and what they do.
export const KEYS = [
  {
    always: true,
    prevent: true,
    help: [[["Esc"], "Close (an open panel first)"]],
    when: (k) => k.key === "escape",
    run: (k, page) => page.close(),
  },
  {
    always: true,
    prevent: true,
    help: [[["?", "F1"], "Show or hide these keys"]],
    when: (k) => !k.ctrl && (k.key === "?" || k.key === "f1"),
    run: (k, page) => page.help(),
  },
  {
    prevent: true,
    help: [[["Ctrl+C", "Enter"], "Copy to the clipboard"]],
    when: (k) => (k.ctrl && k.key === "c") || k.key === "enter",
    run: (k, page) => page.finish("copy"),
  },
  {
    prevent: true,
    help: [[["Ctrl+S"], "Save as a PNG file"]],
    when: (k) => k.ctrl && k.key === "s",
    run: (k, page) => page.finish("save"),
  },
  {
    prevent: true,
    help: [[["Ctrl+P"], "Pin to the screen"]],
    when: (k) => k.ctrl && k.key === "p",
    run: (k, page) => page.finish("pin"),
  },
  {
    prevent: true,
    help: [[["Ctrl+O"], "Open with the image viewer"]],
    when: (k) => k.ctrl && k.key === "o",
    run: (k, page) => page.finish("open"),
  },
  {
    prevent: true,
    help: [[["X"], "Copy the text in the area"]],
    when: (k) => !k.ctrl && k.key === "x",
    run: (k, page) => page.finish("text"),
  },
  {
    idle: true,
    prevent: true,
    help: [[["Ctrl+A"], "Select the whole monitor"]],
    when: (k) => k.ctrl && k.key === "a",
    run: selectMonitor,
  },
  {
    prevent: true,
    help: [[["Ctrl+Y", "Ctrl+Shift+Z"], "Redo"]],
    when: (k) => k.ctrl && (k.key === "y" || (k.shiftKey && k.key === "z")),
    run: redo,
  },
  { prevent: true, help: [[["Ctrl+Z"], "Undo"]], when: (k) => k.ctrl && k.key === "z", run: undo },
  ...toolRows,
  {
    help: [[["F"], "Fill boxes and ellipses, on or off"]],
    when: (k) => !k.ctrl && k.key === "f",
    run: () => setFill(!S.fill),
  },
  { help: [[["S"], "Next named size"]], when: (k) => !k.ctrl && k.key === "s", run: nextSize },
  {
    help: [[["1", "2", "3"], "Thin, medium, thick"]],
    when: (k) => !k.ctrl && ["1", "2", "3"].includes(k.key),
    run: (k) => setSize(Number(k.key) - 1),
  },
  {
    prevent: true,
    help: [[["W"], "Scrolling capture"]],
    when: (k) => !k.ctrl && k.key === "w",
    run: (k, page) => page.scroll(),
  },
  {
    prevent: true,
    when: (k) => k.key.startsWith("arrow"),
    run: nudge,
    help: [
      [["Arrows"], "Move the area by 1 pixel (with Shift: 10)"],
      [["Alt+Arrows"], "Resize the area by 1 pixel (with Shift: 10)"],
    ],
  },
];

// What is not a key press but belongs with the keys.
export const GESTURES = [
  [["Click"], "Before a selection: the window under the pointer (with Shift: without its frame)"],
  [["Shift"], "While dragging: a square area, a circle, lines at 45\u00b0"],
  [["Wheel"], "Thinner or thicker strokes"],
];

// Every line of the key help, in table order: [keys, what they do].
export function helpLines() {
  return [...KEYS.flatMap((r) => r.help), ...GESTURES];
}

// What a key handler needs of the event, kept past the event itself.
export function keyOf(e) {
  return {
    ctrl: e.ctrlKey || e.metaKey,
    key: (e.key || "").toLowerCase(), // some synthetic key events carry no key name
    shiftKey: e.shiftKey,
    altKey: e.altKey,
    at: e.timeStamp,
  };
}

export function findKey(k) {
  return KEYS.find((r) => r.when(k));
}
