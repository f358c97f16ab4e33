// SPDX-License-Identifier: MIT
/* exported installFakeBridge */
// Stand-in for the native bridge in page tests. It offers the same API as the
// real window.glimra (invoke, listen, schemeUrl), records every invoke call with
// raw bodies kept as bytes, answers from a script the test sets and emits events.
// Injected as an init script; `installFakeBridge(options)` is called right after.
function installFakeBridge({ imageBase }) {
  const calls = [];
  const handlers = new Map();
  const scripts = new Map();
  const holds = [];
  const RAW_COMMANDS = new Set(["copy_image", "save_image", "pin_image", "open_with", "copy_text"]);
  const HIDING_COMMANDS = new Set(["copy_image", "save_image", "pin_image", "open_with", "copy_text", "close_overlay"]);

  function emit(event, payload = null) {
    for (const h of [...(handlers.get(event) || [])]) h({ event, payload });
  }

  function isRaw(args) {
    return args instanceof Uint8Array || args instanceof ArrayBuffer;
  }

  // An answer: { value } resolves, { error } rejects with that text, { hide } emits
  // "overlay-hidden" first (as the native copy, save and close do), { hold } waits
  // for release() before answering.
  function nextAnswer(command) {
    const queue = scripts.get(command);
    if (queue && queue.length) return queue.shift();
    return { hide: HIDING_COMMANDS.has(command), value: null };
  }

  async function settle(command, args, answer) {
    if (answer.hold) await new Promise((resolve) => holds.push(resolve));
    if (RAW_COMMANDS.has(command) && !isRaw(args)) throw "expected raw PNG bytes";
    if (answer.hide) emit("overlay-hidden", null);
    if (answer.error !== undefined) throw answer.error;
    return answer.value === undefined ? null : answer.value;
  }

  function invoke(command, args = {}) {
    const raw = isRaw(args) ? new Uint8Array(args).slice() : null;
    calls.push({ command, args: raw ? null : JSON.parse(JSON.stringify(args)), raw });
    return settle(command, args, nextAnswer(command));
  }

  function listen(event, handler) {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event).add(handler);
    return Promise.resolve(() => handlers.get(event).delete(handler));
  }

  // Chromium cannot load glim://, so the scheme maps to the test image server,
  // which lives on another origin just as the real scheme does.
  function schemeUrl(path, scheme) {
    return imageBase + scheme + "/" + path;
  }

  function toBase64(bytes) {
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  window.__fake = Object.freeze({
    emit,
    script(command, answers) {
      scripts.set(command, [...answers]);
    },
    release() {
      const r = holds.shift();
      if (r) r();
      return !!r;
    },
    held() {
      return holds.length;
    },
    commands() {
      return calls.map((c) => c.command);
    },
    // Calls in a form that survives the trip to node: raw bodies as base64.
    exportCalls() {
      return calls.map((c) => ({ command: c.command, args: c.args, raw: c.raw && toBase64(c.raw) }));
    },
    listening(event) {
      return (handlers.get(event) || new Set()).size;
    },
  });
  window.glimra = Object.freeze({ invoke, listen, schemeUrl });
}
