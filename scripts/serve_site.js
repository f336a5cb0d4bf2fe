#!/usr/bin/env node
// A plain static file server for the browser edition's site, as the
// simplest hosts are: files with their types, and no isolation headers
// (the site's service worker adds those), or, given them, the headers of a
// host that isolates the site itself. Serves on 127.0.0.1 only.
//
//   node serve_site.js SITE_DIR [PORT]      (PORT: ZANTIK_PORT, else 8000)
"use strict";

const http = require("http");
const fs = require("fs");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

function serve(root, port, on_listening, extra_headers = {}) {
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || (request.method !== "GET" && request.method !== "HEAD")) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      response.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Content-Length": body.length,
        "Cache-Control": "no-cache",
        ...extra_headers,
      });
      response.end(request.method === "HEAD" ? undefined : body);
    });
  });
  server.listen(port, "127.0.0.1", () => on_listening(server));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const root = path.resolve(process.argv[2] || ".");
  const port = Number(process.argv[3] || process.env.ZANTIK_PORT || 8000);
  const server = serve(root, port, () => {
    console.log(`zantik is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
  });
  server.on("error", (error) => {
    console.error(`zantik: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
