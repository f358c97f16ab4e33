#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The pages' modules import one way: walks every static import under src/ and fails on a
// circle, printing it.
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const src = join(root, "src");

function modules(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return modules(path);
    return e.name.endsWith(".js") ? [path] : [];
  });
}

// `import ... from "./x.js"`, `import "./x.js"` and `export ... from "./x.js"`, relative only.
const importPattern = /^\s*(?:import|export)\s(?:[^"';]*?\sfrom\s*)?["'](\.{1,2}\/[^"']+)["']/gm;

const graph = new Map();
for (const file of modules(src)) {
  const text = readFileSync(file, "utf8");
  graph.set(
    file,
    [...text.matchAll(importPattern)].map((m) => resolve(dirname(file), m[1])),
  );
}

const state = new Map(); // undefined: not seen, 1: on the current path, 2: done
const path = [];
const circles = [];
function visit(file) {
  state.set(file, 1);
  path.push(file);
  for (const next of graph.get(file) ?? []) {
    if (state.get(next) === 1) circles.push([...path.slice(path.indexOf(next)), next]);
    else if (!state.has(next)) visit(next);
  }
  path.pop();
  state.set(file, 2);
}
for (const file of graph.keys()) if (!state.has(file)) visit(file);

for (const circle of circles) {
  console.error("import circle: " + circle.map((f) => relative(src, f)).join(" -> "));
}
process.exit(circles.length ? 1 : 0);
