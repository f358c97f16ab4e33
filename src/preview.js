// SPDX-License-Identifier: MIT
// Shows the last scrolling capture with its size and note, and copies or saves it.
import * as bridge from "./lib/bridge.js";

const area = document.getElementById("area");
const shot = document.getElementById("shot");
const meta = document.getElementById("meta");
const note = document.getElementById("note");
const zoom = document.getElementById("zoom");
const copyButton = document.getElementById("copy");
const saveButton = document.getElementById("save");
const toastBox = document.getElementById("toast");
const toastMs = 1800;

let fit = true;
let noteRequest = 0; // answers to an older request are dropped

// Not the shared toast, which restarts its timer: here each message keeps its own hide time.
function toast(text) {
  toastBox.textContent = text;
  toastBox.hidden = false;
  // Each toast hides on its own time; a later one does not extend an earlier one's.
  setTimeout(() => {
    toastBox.hidden = true;
  }, toastMs);
}

function loadImage() {
  // A fresh query each time, so that a new result never comes from the cache.
  shot.src = bridge.schemeUrl("scroll", "glim") + "?t=" + Date.now();
}

shot.addEventListener("load", () => {
  meta.textContent = `${shot.naturalWidth} \u00d7 ${shot.naturalHeight} px`;
});

function showNote(text) {
  const link = document.createElement("a");
  link.href = "#";
  link.textContent = "Open the scroll log";
  link.addEventListener("click", (e) => {
    e.preventDefault();
    bridge.invoke("open_scroll_log").catch(() => {});
  });
  // Plain text: the note never becomes markup.
  note.replaceChildren(document.createTextNode(text + " "), link);
  note.hidden = false;
}

async function loadNote() {
  const request = ++noteRequest;
  let text;
  try {
    text = await bridge.invoke("scroll_note");
  } catch {
    text = "";
  }
  if (request !== noteRequest) return;
  if (typeof text === "string" && text !== "") {
    showNote(text);
  } else {
    note.hidden = true;
    note.replaceChildren();
  }
}

function load() {
  loadImage();
  loadNote();
}

zoom.addEventListener("click", () => {
  fit = !fit;
  area.classList.toggle("actual", !fit);
  zoom.textContent = fit ? "Fit" : "100%";
});

copyButton.addEventListener("click", async () => {
  try {
    await bridge.invoke("copy_scroll_result");
    toast("Copied to clipboard");
  } catch (e) {
    toast("Copy failed: " + e);
  }
});

saveButton.addEventListener("click", async () => {
  try {
    const path = await bridge.invoke("save_scroll_result");
    if (path) toast("Saved"); // nothing: the dialog was cancelled
  } catch (e) {
    toast("Save failed: " + e);
  }
});

// Ctrl+C and Ctrl+S (Cmd on a Mac keyboard) are ours: never the web view's copy or save.
const keys = { c: copyButton, s: saveButton };
document.addEventListener("keydown", (e) => {
  if (e.key === "Escape" && !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey) {
    e.preventDefault();
    bridge.invoke("close_preview").catch(() => {});
    return;
  }
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
  const button = keys[e.key.toLowerCase()];
  if (!button) return;
  e.preventDefault();
  // A held key repeats; one press is one copy or one dialog.
  if (!e.repeat) button.click();
});

bridge.listen("preview-reload", load);
load();
