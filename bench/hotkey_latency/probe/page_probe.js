// SPDX-License-Identifier: MIT
// Injected by the timing probe into every page: times the frozen image from src to onload, the
// drawing done in its onload handler and the PNG encoding of an export, and posts the figures
// (ms) to the probe as "name key=value ...".
(() => {
  "use strict";
  let current = null;
  const post = (p) => {
    const draws = p.draws;
    const first = draws.find((d) => d[2]);
    const total = draws.reduce((sum, d) => sum + d[1] - d[0], 0);
    const text = `frozen onload_wait=${(p.onload - p.src).toFixed(2)} ` +
      `first_draw=${first ? (first[1] - first[0]).toFixed(2) : "0"} ` +
      `all_draws=${total.toFixed(2)} handler=${(p.end - p.onload).toFixed(2)}`;
    window.webkit.messageHandlers.glimraProbe.postMessage(text);
  };
  const src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, "src");
  Object.defineProperty(HTMLImageElement.prototype, "src", {
    ...src,
    set(value) {
      if (String(value).includes("frozen")) this.__probe = { src: performance.now(), draws: [] };
      src.set.call(this, value);
    },
  });
  const onload = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "onload");
  Object.defineProperty(HTMLElement.prototype, "onload", {
    ...onload,
    set(fn) {
      if (!(this instanceof HTMLImageElement) || typeof fn !== "function") {
        onload.set.call(this, fn);
        return;
      }
      const image = this;
      onload.set.call(this, function (event) {
        const p = image.__probe;
        if (!p) return fn.call(this, event);
        p.onload = performance.now();
        current = p;
        try {
          return fn.call(this, event);
        } finally {
          p.end = performance.now();
          current = null;
          post(p);
        }
      });
    },
  });
  const toBlob = HTMLCanvasElement.prototype.toBlob;
  HTMLCanvasElement.prototype.toBlob = function (callback, ...rest) {
    const t = performance.now();
    const size = `${this.width}x${this.height}`;
    return toBlob.call(this, (blob) => {
      const ms = (performance.now() - t).toFixed(2);
      window.webkit.messageHandlers.glimraProbe.postMessage(`export toblob=${ms} size=${size}`);
      callback(blob);
    }, ...rest);
  };
  const drawImage = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (...args) {
    const t = performance.now();
    const result = drawImage.apply(this, args);
    if (current) current.draws.push([t, performance.now(), args[0] instanceof HTMLImageElement]);
    return result;
  };
})();
