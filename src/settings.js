// SPDX-License-Identifier: MIT
// The settings page: shows the settings the program has, records shortcuts by their keys, and
// hands every change to the program, which keeps it in the settings file and applies it.
import * as bridge from "./lib/bridge.js";

const flags = ["save-without-asking", "copy-after-save", "after-copy", "first-capture"];
const texts = ["folder", "file-name-pattern"];
const shortcutKeys = ["capture", "second-capture"];
const $ = (id) => document.getElementById(id);

let settings = null;
let recording = null; // the shortcut key being recorded, or null

// A key of the keyboard as the program spells it (X11's keysym names), or null for a modifier.
export function keyName(event) {
  const k = event.key;
  if (["Control", "Shift", "Alt", "Meta", "Super", "OS", "AltGraph"].includes(k)) return null;
  if (k === "PrintScreen" || event.code === "PrintScreen") return "Print";
  if (/^F\d{1,2}$/.test(k)) return k;
  if (/^Key[A-Z]$/.test(event.code)) return event.code.slice(3);
  if (/^Digit\d$/.test(event.code)) return event.code.slice(5);
  const named = {
    " ": "space",
    ArrowLeft: "Left",
    ArrowRight: "Right",
    ArrowUp: "Up",
    ArrowDown: "Down",
    PageUp: "Prior",
    PageDown: "Next",
  };
  if (named[k]) return named[k];
  return /^[A-Za-z][A-Za-z0-9_]*$/.test(k) ? k : null;
}

// "Ctrl+Alt+P" for a key press with its modifiers, or null while only modifiers are down.
export function shortcutText(event) {
  const key = keyName(event);
  if (!key) return null;
  const parts = [];
  if (event.ctrlKey) parts.push("Ctrl");
  if (event.metaKey) parts.push("Super");
  if (event.altKey) parts.push("Alt");
  if (event.shiftKey) parts.push("Shift");
  parts.push(key);
  return parts.join("+");
}

function say(text, error = false) {
  $("status").textContent = text;
  $("status").classList.toggle("error", error);
}

function showState(key, state) {
  const box = $(`state-${key}`);
  box.textContent = state === "taken" ? "Taken by another program" : state === "free" ? "Free" : "";
  box.className = `state ${state || ""}`;
}

function show(state) {
  settings = state.settings;
  for (const id of flags) $(id).checked = !!settings[id];
  for (const id of texts) $(id).value = settings[id] || "";
  $("autostart").checked = !!state.autostart;
  for (const key of shortcutKeys) {
    $(`record-${key}`).textContent = settings[key] || "None";
    showState(key, state.taken.includes(settings[key]) ? "taken" : "");
  }
  $("compositor").hidden = !state.compositor;
  if (state.compositor) {
    const keys = shortcutKeys.map((k) => settings[k]).filter(Boolean);
    $("binding").value = keys.map((k) => `bindsym ${k.replace(/^Print$/, "Print")} exec glimra --capture`).join("; ");
  }
  $("path").textContent = state.path ? `Kept in ${state.path}` : "";
}

async function load() {
  try {
    show(await bridge.invoke("get_settings"));
  } catch (e) {
    say(`Something went wrong: ${e}`, true);
  }
}

async function save(changes) {
  const next = { ...settings, ...changes };
  try {
    show(await bridge.invoke("set_settings", { settings: next, autostart: $("autostart").checked }));
    say("Saved");
  } catch (e) {
    say(`Not saved: ${e}`, true);
    show(await bridge.invoke("get_settings"));
  }
}

function stopRecording() {
  if (!recording) return;
  $(`record-${recording}`).classList.remove("listening");
  $(`record-${recording}`).textContent = settings[recording] || "None";
  recording = null;
}

async function recorded(key, text) {
  stopRecording();
  const check = await bridge.invoke("check_shortcut", { shortcut: text });
  if (!check.valid) {
    say(check.why, true);
    return;
  }
  if (check.taken) {
    $(`record-${key}`).textContent = text;
    showState(key, "taken");
    say(`${text} is held by another program`, true);
    return;
  }
  await save({ [key]: text });
  showState(key, "free");
}

for (const key of shortcutKeys) {
  const button = $(`record-${key}`);
  button.addEventListener("click", () => {
    if (!settings) return; // nothing to record into before the settings are here
    stopRecording();
    recording = key;
    button.classList.add("listening");
    button.textContent = "Press the keys...";
  });
  button.parentElement.querySelector(".clear").addEventListener("click", () => {
    stopRecording();
    save({ [key]: "" });
  });
}

document.addEventListener("keydown", (event) => {
  if (!recording) return;
  event.preventDefault();
  if (event.key === "Escape" && !event.ctrlKey && !event.altKey && !event.shiftKey) {
    stopRecording();
    return;
  }
  const text = shortcutText(event);
  if (text) recorded(recording, text);
});

for (const id of flags) $(id).addEventListener("change", () => save({ [id]: $(id).checked }));
for (const id of texts) $(id).addEventListener("change", () => save({ [id]: $(id).value }));
$("autostart").addEventListener("change", () => save({}));
$("copy-binding").addEventListener("click", () => {
  $("binding").select();
  document.execCommand("copy");
  say("Copied the line");
});

bridge.listen("settings-reload", () => load());
load();
