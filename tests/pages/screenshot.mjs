// SPDX-License-Identifier: MIT
// Makes docs/overlay.png: the overlay over a made-up desktop, with a selection,
// the toolbar, the action bar and a few annotations; docs/overlay-colours.png: a filled
// ellipse and box, the colour popover with the magnifier as eyedropper and the width badge;
// docs/overlay-keys.png: the key help; docs/overlay-first.png: the first capture's hint.
//   node tests/pages/screenshot.mjs
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { startEnv, loadOverlay } = require("./harness.js");

const VW = 1600, VH = 900;
const doc = (name) => new URL(`../../docs/${name}`, import.meta.url).pathname;

const code = [
  ["kw", "export async function"], ["fn", " renderReport"], ["p", "(rows, options) {"],
  ["br"], ["in"], ["kw", "const"], ["p", " totals = "], ["fn", "sumBy"], ["p", "(rows, "], ["s", "\"region\""], ["p", ");"],
  ["br"], ["in"], ["kw", "if"], ["p", " (!totals.size) "], ["kw", "return"], ["s", " \"No data\""], ["p", ";"],
  ["br"], ["in"], ["c", "// keep the chart in step with the table below"],
  ["br"], ["in"], ["kw", "for"], ["p", " ("], ["kw", "const"], ["p", " [name, value] "], ["kw", "of"], ["p", " totals) {"],
  ["br"], ["in"], ["in"], ["p", "chart."], ["fn", "addBar"], ["p", "(name, value, { color: "], ["s", "\"#4f8bff\""], ["p", " });"],
  ["br"], ["in"], ["p", "}"],
  ["br"], ["in"], ["kw", "return"], ["p", " chart."], ["fn", "draw"], ["p", "(options.width, options.height);"],
  ["br"], ["p", "}"],
];

function desktopHtml() {
  const codeHtml = code.map(([k, t]) => (k === "br" ? "<br>" : k === "in" ? "&nbsp;&nbsp;&nbsp;&nbsp;" : `<span class="${k}">${t}</span>`)).join("");
  const rows = [["North", "12,480", "+4.2%"], ["East", "9,915", "+1.8%"], ["South", "14,022", "+6.9%"], ["West", "7,361", "-0.7%"], ["Central", "10,204", "+2.5%"]];
  const bars = [62, 48, 78, 35, 55, 70, 44];
  return `<!doctype html><html><head><style>
  body { margin:0; width:${VW}px; height:${VH}px; overflow:hidden; font-family: "DejaVu Sans", sans-serif;
    background: radial-gradient(ellipse at 20% 10%, #3b5998 0%, transparent 55%), radial-gradient(ellipse at 85% 80%, #7b3fa0 0%, transparent 50%), linear-gradient(135deg, #1e2a4a, #2b1d3f); }
  .win { position:absolute; background:#fff; border-radius:10px; box-shadow:0 18px 50px rgba(0,0,0,.45); overflow:hidden; }
  .title { height:34px; background:#eef1f6; display:flex; align-items:center; padding:0 12px; font-size:13px; color:#334; gap:8px; border-bottom:1px solid #dde2ea; }
  .dots i { display:inline-block; width:11px; height:11px; border-radius:50%; margin-right:6px; }
  .editor { background:#1e1f29; color:#d4d4dc; }
  .editor .title { background:#2a2b37; color:#b8bac8; border-color:#333545; }
  pre { margin:0; padding:16px 18px; font: 14px/1.7 "DejaVu Sans Mono", monospace; }
  .kw { color:#c792ea } .fn { color:#82aaff } .s { color:#c3e88d } .c { color:#6b7089; font-style:italic } .p { color:#d4d4dc }
  table { border-collapse:collapse; width:100%; font-size:14px; color:#223; }
  td, th { padding:9px 14px; border-bottom:1px solid #e7eaf0; text-align:left; } th { color:#667; font-weight:600; background:#f7f8fb; }
  .up { color:#16a34a } .down { color:#dc2626 }
  .chart { display:flex; align-items:flex-end; gap:14px; height:170px; padding:18px 22px 8px; border-bottom:1px solid #e7eaf0; }
  .chart div { flex:1; background:linear-gradient(#6ea1ff,#3b6fe0); border-radius:5px 5px 0 0; }
  .task { position:absolute; left:0; right:0; bottom:0; height:48px; background:rgba(20,22,34,.85); display:flex; align-items:center; justify-content:center; gap:12px; }
  .task i { width:30px; height:30px; border-radius:8px; display:block; }
  .clock { position:absolute; right:18px; bottom:14px; color:#dfe3ee; font-size:13px; }
  h2 { margin:16px 22px 4px; font-size:19px; color:#1d2433; } .sub { margin:0 22px 8px; color:#778; font-size:13px; }
  </style></head><body>
  <div class="win editor" style="left:60px; top:70px; width:720px; height:460px">
    <div class="title"><span class="dots"><i style="background:#ff5f57"></i><i style="background:#febc2e"></i><i style="background:#28c840"></i></span>report.js — sales-dashboard</div>
    <pre>${codeHtml}</pre>
  </div>
  <div class="win" style="left:700px; top:140px; width:820px; height:600px">
    <div class="title"><span class="dots"><i style="background:#ff5f57"></i><i style="background:#febc2e"></i><i style="background:#28c840"></i></span>Quarterly sales — Dashboard</div>
    <h2>Sales by region</h2><p class="sub">Q3, all channels, updated 10 minutes ago</p>
    <div class="chart">${bars.map((h) => `<div style="height:${h}%"></div>`).join("")}</div>
    <table><tr><th>Region</th><th>Orders</th><th>Change</th></tr>
    ${rows.map(([a, b, c]) => `<tr><td>${a}</td><td>${b}</td><td class="${c.startsWith("-") ? "down" : "up"}">${c}</td></tr>`).join("")}</table>
  </div>
  <div class="task">${["#4f8bff", "#f59e0b", "#22c55e", "#ef4444", "#a855f7", "#0ea5e9"].map((c) => `<i style="background:${c}"></i>`).join("")}</div>
  <div class="clock">14:05</div>
  </body></html>`;
}


async function shot(page, name) {
  await page.screenshot({ path: doc(name) });
  console.log(`wrote ${doc(name)}`);
}

// A new capture of the same screen, as the native side announces it.
async function capture(page) {
  const n = await page.evaluate(() => window.__fake.commands().length);
  await page.evaluate(() => window.__fake.emit("capture-ready", null));
  await page.waitForFunction((k) => window.__fake.commands().length > k, n);
}

const env = await startEnv();
const { servers, browser } = env;
try {
  const context = await browser.newContext({ viewport: { width: VW, height: VH } });
  const desk = await context.newPage();
  await desk.setContent(desktopHtml());
  servers.setImage("glim/frozen", await desk.screenshot({ type: "png" }), "image/png");

  const page = await context.newPage();
  await loadOverlay(page, servers);

  const m = page.mouse;
  const drag = async (pts) => {
    await m.move(...pts[0]);
    await m.down();
    for (const p of pts.slice(1)) await m.move(...p, { steps: 6 });
    await m.up();
  };
  await drag([[690, 128], [1540, 665]]);
  await page.keyboard.press("h");
  await drag([[716, 202], [800, 203], [895, 202]]);
  await page.keyboard.press("r");
  await drag([[708, 543], [1522, 575]]);
  await page.keyboard.press("a");
  await drag([[1190, 250], [1052, 296]]);
  await page.keyboard.press("t");
  await m.click(1198, 228);
  await page.keyboard.type("Best quarter");
  await page.keyboard.press("Enter");
  await page.keyboard.press("n");
  await m.click(1470, 559);
  await page.keyboard.press("b");
  await drag([[960, 580], [1070, 645]]);
  await page.keyboard.press("v");
  await page.hover('[data-tool="arrow"]');
  await shot(page, "overlay.png");

  await page.evaluate(() => window.__fake.emit("overlay-hidden", null));
  await capture(page);
  await drag([[690, 128], [1540, 665]]);
  await page.keyboard.press("f");
  await page.keyboard.press("e");
  await page.click('[data-color="#22c55e"]');
  await drag([[1130, 330], [1360, 395]]);
  await page.click('[data-color="#f59e0b"]');
  await page.keyboard.press("r");
  await drag([[708, 398], [1522, 436]]);
  await page.click("#more-colors");
  await m.click(770, 380); // takes the chart's blue; the popover closes
  await page.click("#more-colors");
  await m.move(1310, 240, { steps: 4 });
  await m.wheel(0, -100);
  await page.waitForFunction(() => !document.getElementById("width-badge").hidden);
  await shot(page, "overlay-colours.png");

  await page.keyboard.press("Escape");
  await page.keyboard.press("?");
  await shot(page, "overlay-keys.png");

  const first = await context.newPage();
  await loadOverlay(first, servers, [["overlay_ready", [{ value: { keyHint: true } }]]]);
  await first.mouse.move(400, 300);
  await shot(first, "overlay-first.png");
} finally {
  await env.close();
}
