// SPDX-License-Identifier: MIT
// The page side of the bridge to the native program, injected before any page script runs.
// window.glimra.invoke(command, args)  -> Promise of the result; rejects with the error text
// window.glimra.listen(event, handler) -> Promise of an unlisten function
// window.glimra.schemeUrl(path, scheme) -> "<scheme>://localhost/<path>"
(() => {
  "use strict";
  if (window.glimra) return;

  // Raw bodies go by POST: a typed array through postMessage is far too slow.
  const rawUrl = "glimra-ipc://localhost/";
  const channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.glimra;
  const fetchRaw = window.fetch.bind(window);
  const toJson = JSON.stringify;
  const fromJson = JSON.parse;

  // The native side's text, whatever shape the engine wrapped it in.
  const errorText = (e) => (typeof e === "string" ? e : e instanceof Error ? e.message : String(e));

  function sendRaw(command, bytes) {
    // The length lets the native side take the body in one read.
    const length = bytes.byteLength;
    return fetchRaw(rawUrl + encodeURIComponent(command) + "?n=" + length, {
      method: "POST",
      body: bytes,
      cache: "no-store",
    }).then(async (response) => {
      const text = await response.text();
      if (response.status !== 200) throw text;
      return fromJson(text);
    });
  }

  function sendJson(command, args) {
    if (!channel) return Promise.reject("the native bridge is not available");
    return channel.postMessage(toJson({ cmd: command, args: args === undefined ? {} : args }));
  }

  function invoke(command, args) {
    const name = String(command);
    let sent;
    try {
      const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
      sent = raw ? sendRaw(name, args) : sendJson(name, args);
    } catch (e) {
      sent = Promise.reject(e);
    }
    return sent.catch((e) => {
      throw errorText(e);
    });
  }

  const listeners = new Map();  // event name -> Set of handlers
  // Events that came before anyone listened for them: the native side holds events until the
  // page has loaded, but module scripts may run only after that, so the first listener of a
  // name still gets what was sent for it (the latest few).
  const early = new Map();  // event name -> messages
  const EARLY_KEPT = 4;

  function listen(event, handler) {
    const name = String(event);
    if (typeof handler !== "function") return Promise.reject("listen needs a handler function");
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (message) => handler(message);  // listening twice means two entries
    listeners.get(name).add(entry);
    const missed = early.get(name) || [];
    early.delete(name);
    for (const message of missed) setTimeout(() => deliver(entry, message));
    return Promise.resolve(() => {
      listeners.get(name).delete(entry);
    });
  }

  function deliver(handler, message) {
    try {
      handler(message);
    } catch (e) {
      // One failing listener must not keep the event from the others.
      setTimeout(() => {
        throw e;
      });
    }
  }

  // Called by the native side for every emit.
  function dispatch(event, payload) {
    const handlers = listeners.get(event);
    if (!handlers) {
      const held = early.get(event) || [];
      held.push({ event, payload });
      early.set(event, held.slice(-EARLY_KEPT));
      return;
    }
    for (const handler of [...handlers]) deliver(handler, { event, payload });
  }

  function schemeUrl(path, scheme) {
    return scheme + "://localhost/" + path;
  }

  Object.defineProperty(window, "__glimraDispatch", { value: dispatch });
  Object.defineProperty(window, "glimra", {
    value: Object.freeze({ invoke, listen, schemeUrl }),
    enumerable: true,
  });
})();
