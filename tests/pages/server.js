// SPDX-License-Identifier: MIT
// Static servers for page tests: one serves src/, the other (a second origin, as
// the real "glim" scheme is) serves the frozen image with CORS headers.
"use strict";
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");

const SRC = path.resolve(__dirname, "../../src");
const TYPES = { ".html": "text/html", ".css": "text/css", ".js": "text/javascript", ".png": "image/png" };

function listen(server) {
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server.address().port)));
}

// The pages' policy names the image scheme; here the images come from the second
// server instead, as the fake bridge's scheme URLs say.
function servePage(req, res, imageOrigin) {
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "");
  const file = path.join(SRC, name);
  if (!file.startsWith(SRC + path.sep) || !fs.existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  let body = fs.readFileSync(file);
  if (file.endsWith(".html")) body = body.toString("utf8").replace(/(img-src[^;"]*) glim:/, `$1 ${imageOrigin}`);
  res.writeHead(200, {
    "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
    "Cache-Control": "no-store",
  });
  res.end(body);
}

async function startServers() {
  const images = new Map();
  let held = null; // requests parked while images are held
  let failing = false;
  const requested = [];
  const sendImage = (req, res) => {
    requested.push(req.url);
    const name = new URL(req.url, "http://x").pathname.replace(/^\/+/, "");
    const entry = images.get(name);
    if (failing || !entry) {
      res.writeHead(404, { "Access-Control-Allow-Origin": "*" });
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": entry.type, "Access-Control-Allow-Origin": "*", "Cache-Control": "no-store" });
    res.end(entry.bytes);
  };
  const imageServer = http.createServer((req, res) =>
    held ? held.push(() => sendImage(req, res)) : sendImage(req, res),
  );
  let imageOrigin = "";
  const pageServer = http.createServer((req, res) => servePage(req, res, imageOrigin));
  const [pagePort, imagePort] = await Promise.all([listen(pageServer), listen(imageServer)]);
  imageOrigin = `http://127.0.0.1:${imagePort}`;
  return {
    pageUrl: `http://127.0.0.1:${pagePort}/overlay.html`,
    imageBase: `http://127.0.0.1:${imagePort}/`,
    imageRequests() {
      return [...requested];
    },
    setImage(name, bytes, type = "image/bmp") {
      images.set(name, { bytes, type });
    },
    holdImages() {
      held = held || [];
    },
    heldCount() {
      return held ? held.length : 0;
    },
    releaseImages() {
      const list = held || [];
      held = null;
      for (const send of list) send();
    },
    failImages(on) {
      failing = on;
    },
    close() {
      pageServer.closeAllConnections?.();
      imageServer.closeAllConnections?.();
      return Promise.all([pageServer, imageServer].map((s) => new Promise((r) => s.close(r))));
    },
  };
}

module.exports = { startServers };
