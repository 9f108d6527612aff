// A static file server for the built page on 127.0.0.1 (an ephemeral port unless one is given), with the
// types browsers insist on (application/wasm for streaming compilation). Also runnable by hand:
//   node tests/web/serve.js build/web/page 8080
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};

function serve(root, port = 0) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let url;
    try { url = new URL(req.url, "http://127.0.0.1"); } catch { res.writeHead(400).end(); return; }
    const file = path.resolve(base, "." + decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname));
    if (!file.startsWith(base + path.sep)) { res.writeHead(403).end(); return; }
    fs.readFile(file, (err, body) => {
      if (err) { if (process.env.QILUAN_SERVE_VERBOSE) console.log("404", url.pathname); res.writeHead(404).end(); return; }
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                           "Cache-Control": "no-store" });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}
module.exports = { serve };

if (require.main === module) {
  serve(process.argv[2] || "build/web/page", Number(process.argv[3] || 8080)).then((s) =>
    console.log(`serving on http://127.0.0.1:${s.address().port}/`));
}
