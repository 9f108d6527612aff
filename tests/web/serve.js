// A static file server for the built page on 127.0.0.1 (an ephemeral port unless one is given), with the
// types browsers insist on (application/wasm for streaming compilation), and gzip for every text and
// binary that compresses, as any real host sends them (the pictures are compressed already). Runnable
// by hand:
//   node tests/web/serve.js build/web/page 8080
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};
const compressible = new Set([".html", ".js", ".wasm", ".data", ".json", ".webmanifest"]);

// Compressed once per file version (the offline test changes files under a running server).
const gzipped = new Map();
function gzipOf(file, stat, body) {
  const key = `${file} ${stat.size} ${stat.mtimeMs}`;
  if (!gzipped.has(key)) gzipped.set(key, zlib.gzipSync(body, { level: 6 }));
  return gzipped.get(key);
}

function serve(root, port = 0, { gzip = true } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let url;
    try { url = new URL(req.url, "http://127.0.0.1"); } catch { res.writeHead(400).end(); return; }
    const file = path.resolve(base, "." + decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname));
    if (!file.startsWith(base + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (statErr, stat) => fs.readFile(file, (err, body) => {
      if (err || statErr) { if (process.env.QILUAN_SERVE_VERBOSE) console.log("404", url.pathname); res.writeHead(404).end(); return; }
      const ext = path.extname(file);
      const headers = { "Content-Type": types[ext] || "application/octet-stream", "Cache-Control": "no-store",
                        "Vary": "Accept-Encoding" };
      if (gzip && compressible.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
        body = gzipOf(file, stat, body);
        headers["Content-Encoding"] = "gzip";
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    }));
  });
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}
module.exports = { serve };

if (require.main === module) {
  serve(process.argv[2] || "build/web/page", Number(process.argv[3] || 8080)).then((s) =>
    console.log(`serving on http://127.0.0.1:${s.address().port}/`));
}
