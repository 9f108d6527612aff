// Lighthouse's mobile audit of the game page, served with gzip from 127.0.0.1 (serve.js) and loaded in
// Debian's Chromium (CHROME_PATH, else chromium on PATH): three runs, one page load each.
// Accessibility, best practices and SEO do not move with the machine's load: each run must reach them.
// Performance does (the same page scores some ten points apart on a busy machine): the median of the
// three runs must reach its floor, and the three figures are printed. Also printed: the main thread's long
// tasks as Lighthouse saw them in the median run (simulated on a mid-range phone).
// Usage: node lighthouse.js PAGE_DIR OUT_DIR. Ends with "lighthouse: N passed, N failed".
"use strict";
const puppeteer = require("puppeteer-core");
const fs = require("fs");
const path = require("path");
const { serve } = require("./serve.js");

const [pageDir, outArg] = process.argv.slice(2);
const outDir = path.resolve(outArg || "build/web/lighthouse");
const Runs = 3;
const Floors = { accessibility: 95, "best-practices": 100, seo: 90 };
// The page scores 67-69 here: total blocking time is what holds it down, the game's own start-up (some
// 300 ms of main-thread work in main()) and SwiftShader drawing the first frames (the main thread waits
// for it about half a second), four times over in Lighthouse's simulated phone. The floor sits under that,
// clear of the machine's load, so that it catches a page that gets slower; raise it as start-up shrinks.
const PerformanceFloor = 60;

let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  if (ok) passed += 1; else failed += 1;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

function findChromium() {
  for (const name of [process.env.CHROME_PATH, process.env.QILUAN_CHROMIUM]) if (name) return name;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (dir && fs.existsSync(file)) return file;
    }
  }
  return "/usr/bin/chromium";
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const { default: lighthouse } = await import("lighthouse");
  const server = await serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const runs = [];
  try {
    for (let run = 0; run < Runs; ++run) {
      // A fresh browser per run: nothing cached or stored from the run before.
      const browser = await puppeteer.launch({
        executablePath: findChromium(), headless: true,
        args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
               "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
               "--disable-quic", "--no-sandbox"],
      });
      try {
        const port = Number(new URL(browser.wsEndpoint()).port);
        const result = await lighthouse(url, { port, output: "json", logLevel: "error",
          onlyCategories: ["performance", "accessibility", "best-practices", "seo"] });
        fs.writeFileSync(path.join(outDir, `lighthouse-${run + 1}.json`), result.report);
        const lhr = result.lhr;
        const score = (id) => (lhr.categories[id] && lhr.categories[id].score !== null ? Math.round(lhr.categories[id].score * 100) : null);
        // Per category, the audits it counts that did not pass (what to mend when a score drops).
        const failing = {};
        for (const [id, category] of Object.entries(lhr.categories)) {
          failing[id] = category.auditRefs.filter((ref) => ref.weight > 0 && lhr.audits[ref.id] &&
            lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1).map((ref) => ref.id);
        }
        const ms = (id) => lhr.audits[id] && lhr.audits[id].numericValue !== undefined ? Math.round(lhr.audits[id].numericValue) : null;
        const tasks = ((lhr.audits["long-tasks"] || {}).details || {}).items || [];
        runs.push({ performance: score("performance"), accessibility: score("accessibility"),
                    "best-practices": score("best-practices"), seo: score("seo"), failing,
                    tbt: ms("total-blocking-time"), tti: ms("interactive"), fcp: ms("first-contentful-paint"),
                    lcp: ms("largest-contentful-paint"), tasks, runtimeError: lhr.runtimeError });
      } finally {
        await browser.close();
      }
    }
  } catch (e) {
    check("Lighthouse ran to its end", false, String(e && e.message || e).split("\n")[0]);
  } finally {
    server.close();
  }
  if (runs.length === Runs) {
    for (const [id, floor] of Object.entries(Floors)) {
      const scores = runs.map((r) => r[id]);
      const failing = [...new Set(runs.flatMap((r) => r.failing[id]))].join(", ");
      check(`Lighthouse ${id}: ${scores.join(", ")} (at least ${floor} in every run)`,
            scores.every((s) => s !== null && s >= floor), failing ? `failed audits: ${failing}` : "");
    }
    const order = runs.map((r, i) => i).sort((a, b) => (runs[a].performance || 0) - (runs[b].performance || 0));
    const median = runs[order[Math.floor(Runs / 2)]];
    check(`Lighthouse performance: median ${median.performance} of ${runs.map((r) => r.performance).join(", ")} ` +
          `(at least ${PerformanceFloor})`, median.performance !== null && median.performance >= PerformanceFloor,
          `median run: first contentful paint ${median.fcp} ms, largest ${median.lcp} ms, total blocking time ` +
          `${median.tbt} ms, interactive ${median.tti} ms`);
    console.log(`  long tasks (Lighthouse, median run, simulated phone): ${median.tasks.length ? median.tasks.map((t) =>
      `${Math.round(t.duration)} ms at ${Math.round(t.startTime)} ms (${/^https?:/.test(t.url) ? path.basename(new URL(t.url).pathname) || "page" : t.url})`).join("; ") : "none"}`);
  }
  console.log(`(reports: ${outDir}/lighthouse-*.json)`);
  console.log(`lighthouse: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
