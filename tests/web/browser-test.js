// The game page in headless Chromium (Debian's, on SwiftShader, driven by puppeteer-core over the DevTools
// protocol), served from 127.0.0.1:
//  - the prologue played to its clear by synthesized touch, at devicePixelRatio 1 and 2;
//  - the music package arrives after the first frame;
//  - the saves folder survives a reload (IndexedDB);
//  - the game, started again, reads the clear from them;
//  - a clear made in one of two tabs survives the other tab saving after it;
//  - frames captured in the browser by the engine's own capture (a chapter, the title) match the native
//    captures of the same frames within a stated tolerance, and the title's Chinese texts are there;
//  - a WebGL context the browser takes away and gives back is drawn into again as before;
//  - an exception thrown in a frame is reported and the page plays on;
//  - the loading status (a progress bar with bytes) is gone once the game draws, and stays gone;
//  - a mouse plays the prologue in wide windows (the canvas centred, its coordinates its own);
//  - no warning or error in the console over a prologue played without --verbose, no missing file;
//  - a phone held sideways is asked to turn (a desktop window is not); a 3x phone's drawing buffer is capped;
//  - without WebGL the page says so in Chinese and stays responsive;
//  - Chromium finds the page installable; with the network cut after a first visit it starts and the
//    prologue plays; after one file changes the new version is served whole;
//  - figures: the download gzipped, page load to the first title frame (also at two phone sizes), the
//    game's CPU time per frame.
// Screenshots of what a player sees land in OUT_DIR (shot-*.png).
// Usage: node browser-test.js PAGE_DIR NATIVE_QILUAN OUT_DIR. Ends with "browser: N passed, N failed".
"use strict";
const puppeteer = require("puppeteer-core");
const { execFileSync, spawn } = require("child_process");
const zlib = require("zlib");
const fs = require("fs");
const path = require("path");
const { serve } = require("./serve.js");

const [pageDir, nativeGame, outArg] = process.argv.slice(2);
// Absolute: fontconfig looks for a relative FONTCONFIG_FILE under /etc/fonts.
const outDir = path.resolve(outArg);
const Width = 540, Height = 960; // the game's default portrait frame, for which the prologue taps are made
// The prologue's shortest solution (app/game/prologue.script): frame pixels with y up, and the game time
// to wait after each tap (taps made while she walks or the wheel turns are ignored).
const Prologue = [[195, 520, 1.0], [285, 485, 1.0], [345, 664, 1.8], [245, 722, 1.0]];
const Cleared = "cleared: L0_TutorialPenglai in 4 moves (optimum 4)";
const SavedClear = "progress: L0_TutorialPenglai cleared, best 4";
// Two renderers (SwiftShader here, Mesa's llvmpipe natively) rasterise edges and round blends a little
// differently: each channel may differ by a few levels, a thin fringe of edge pixels by more.
const Tolerance = { meanAbs: 2.0, over16Fraction: 0.02 };

let passed = 0, failed = 0, skipped = 0;
function check(name, ok, detail = "") {
  if (ok) passed += 1; else failed += 1;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}
function skip(name, why) {
  skipped += 1;
  console.log(`skip ${name}: ${why}`);
}
const onPath = (name) => (process.env.PATH || "").split(path.delimiter).map((d) => path.join(d, name))
  .find((f) => f && fs.existsSync(f));

// The browser on PATH (Debian's chromium), never one the driver downloads.
function findChromium() {
  if (process.env.QILUAN_CHROMIUM) return process.env.QILUAN_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (dir && fs.existsSync(file)) return file;
    }
  }
  return "/usr/bin/chromium";
}

async function launch(extraArgs = [], options = {}) {
  return puppeteer.launch({
    ...options,
    executablePath: findChromium(),
    headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--autoplay-policy=no-user-gesture-required",
           // Test machines may have no way out: no updates, syncing or first-run pages to reach for.
           "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
           "--disable-quic",
           // As the earlier driver did: the test runs as root in CI, where Chromium's sandbox cannot start.
           "--no-sandbox", ...extraArgs],
  });
}

// A fresh browser context (its own storage) with one page of the given window and pixel ratio.
async function newPage(browser, { width = Width, height = Height, dpr = 1, touch = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: dpr, isMobile: touch, hasTouch: touch });
  return { context, page };
}

async function openGame(page, base, args) {
  page.on("pageerror", (e) => console.log("  page error:", e.message));
  await page.goto(`${base}/?args=${encodeURIComponent(args)}`);
  await page.waitForFunction(() => window.qiluanPage && window.qiluanPage.frames >= 3, { timeout: 30000 });
  return page;
}

// Waits `seconds` of game time: real time, and enough frames that the clamped frame time covers it.
async function waitGameTime(page, seconds) {
  const start = await page.evaluate(() => ({ f: qiluanPage.frames, t: performance.now() }));
  const frames = Math.ceil(seconds * 3) + 2;
  await page.waitForFunction((s, w, n) => qiluanPage.frames - s.f >= n && performance.now() - s.t >= w * 1000,
                             { timeout: 60000, polling: 50 }, start, seconds, frames);
}

// The prologue's four optimal taps, each followed by the time her walk or the wheel's turn takes.
// `tap` is the driver's own touch (Chromium), or touch events made in the page (Firefox's WebDriver BiDi
// cannot synthesise touches where the machine has no touch screen).
async function tapThePrologue(page, tap = (x, y) => page.touchscreen.tap(x, y)) {
  await waitGameTime(page, 0.5);
  for (const [x, y, wait] of Prologue) {
    await tap(x, Height - y); // CSS pixels, y down
    await waitGameTime(page, wait * 1.5);
  }
}

const tapInPage = (page) => (x, y) => page.evaluate((cx, cy) => {
  const canvas = document.getElementById("canvas");
  const touch = new Touch({ identifier: 1, target: canvas, clientX: cx, clientY: cy, pageX: cx, pageY: cy });
  for (const type of ["touchstart", "touchend"]) {
    const list = type === "touchstart" ? [touch] : [];
    canvas.dispatchEvent(new TouchEvent(type, { touches: list, targetTouches: list, changedTouches: [touch],
                                                bubbles: true, cancelable: true }));
  }
}, x, y);

async function playPrologue(browser, base, dpr) {
  const { context, page } = await newPage(browser, { dpr, touch: true });
  await openGame(page, base, "--verbose --chapter 0");
  const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  check(`dpr ${dpr}: the canvas is its CSS size times the pixel ratio`, size[0] === Width * dpr && size[1] === Height * dpr,
        `${size[0]}x${size[1]}`);
  const statusAtStart = await page.evaluate(() => qiluanPage.statusShown());
  if (dpr === 1) await page.screenshot({ path: path.join(outDir, "shot-prologue.png") });
  await tapThePrologue(page);
  // The music package is fetched once the game has drawn its first frame.
  await page.waitForFunction(() => qiluanPage.musicMs !== null, { timeout: 30000 }).catch(() => {});
  const music = await page.evaluate(() => ({ first: qiluanPage.firstFrameMs, at: qiluanPage.musicMs,
    tracks: FS.analyzePath("/resources/Audio").exists ? FS.readdir("/resources/Audio").filter((n) => n.endsWith(".ogg")).length : 0 }));
  // The chapter asked for its track before the package came, and changes from the drone to it after.
  await page.waitForFunction(() => qiluanPage.log.some((l) => l.includes("[Audio] music now in place")),
                             { timeout: 10000 }).catch(() => {});
  let log = await page.evaluate(() => qiluanPage.log);
  const inPlace = log.find((l) => l.includes("[Audio] music now in place")) || "the drone plays on";
  check(`dpr ${dpr}: the music arrives after the first frame and the chapter's track takes over from the drone`,
        music.at !== null && music.at > music.first && music.tracks === 6 && inPlace.includes("Audio/BGM_"),
        `${music.tracks} tracks, ${music.at === null ? "never" : (music.at - music.first).toFixed(0) + " ms after the first frame"}; ${inPlace}`);
  check(`dpr ${dpr}: four taps clear the prologue`, log.includes(Cleared), log.filter((l) => l.startsWith("cleared")).join("; ") || "no clear in the log");
  // The loading text once sat over the game for good (the music package reports its download too).
  await waitGameTime(page, 1.0);
  const statusAtEnd = await page.evaluate(() => qiluanPage.statusShown());
  check(`dpr ${dpr}: the loading status is hidden and empty after the first frame and after the music`,
        !statusAtStart && !statusAtEnd, `after the first frame ${statusAtStart ? "shown" : "gone"}, ` +
        `after the music ${statusAtEnd ? "shown" : "gone"}`);
  if (dpr === 1) await page.screenshot({ path: path.join(outDir, "shot-victory.png") });

  // Leaving the tab saves (the pause runs inside the page's blur/visibility callback); the saves folder
  // is written through to IndexedDB and must be there again after a reload.
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await page.evaluate(() => {
    // The same replace-by-rename a save makes, so the folder holds something even if the game saved nothing.
    FS.writeFile("/qiluan-data/probe.tmp", "probe " + qiluanPage.frames);
    FS.rename("/qiluan-data/probe.tmp", "/qiluan-data/probe");
  });
  await page.waitForFunction(() => qiluanPage.syncs > 0 && !qiluanPage.syncPending(), { timeout: 10000 });
  const figures = await page.evaluate(() => ({ first: qiluanPage.firstFrameMs, cpu: qiluanPage.frameCpuMs.slice(3) }));
  // The folder's files and contents, in name order (IndexedDB gives them back in its own order).
  const saves = () => page.evaluate(() => FS.readdir("/qiluan-data").filter((n) => n[0] !== ".").sort()
    .map((n) => [n, FS.readFile("/qiluan-data/" + n, { encoding: "utf8" })]));
  const before = await saves();
  await page.reload();
  await page.waitForFunction(() => window.qiluanPage && window.qiluanPage.frames >= 3, { timeout: 30000 });
  const after = { loaded: await page.evaluate(() => qiluanPage.savesLoaded), files: await saves() };
  check(`dpr ${dpr}: the saves folder comes back after a reload`,
        after.loaded && before.length > 0 && JSON.stringify(after.files) === JSON.stringify(before),
        `files ${before.map((f) => f[0]).join(", ")}`);
  // And the game, started again, reads the clear from them.
  log = await page.evaluate(() => qiluanPage.log);
  check(`dpr ${dpr}: after the reload the game knows the prologue is cleared`, log.includes(SavedClear),
        log.filter((l) => l.startsWith("progress")).join("; ") || "no progress in the log");
  await context.close();
  return figures;
}

// Two tabs of the game on one origin share the saves in IndexedDB, each with its own copy in memory:
// a clear made in one must survive the other tab saving after it (the other tab never saw the clear).
async function twoTabs(browser, base) {
  const context = await browser.createBrowserContext();
  try {
    const open = async () => {
      const page = await context.newPage();
      await page.setViewport({ width: Width, height: Height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
      return openGame(page, base, "--verbose --chapter 0");
    };
    const idle = (page) => page.waitForFunction(() => qiluanPage.savesLoaded && !qiluanPage.syncPending(), { timeout: 10000 });
    const other = await open(); // loaded its saves before the clear
    await idle(other);
    const player = await open();
    await tapThePrologue(player);
    const cleared = (await player.evaluate(() => qiluanPage.log)).includes(Cleared);
    await player.waitForFunction(() => qiluanPage.syncs > 0 && !qiluanPage.syncPending(), { timeout: 10000 }).catch(() => {});
    // The other tab saves afterwards: the pause on leaving it, and a file of its own replaced by rename.
    await other.evaluate(() => {
      window.dispatchEvent(new Event("blur"));
      FS.writeFile("/qiluan-data/other-tab.tmp", "the other tab");
      FS.rename("/qiluan-data/other-tab.tmp", "/qiluan-data/other-tab");
    });
    await other.waitForFunction(() => qiluanPage.syncs > 0 && !qiluanPage.syncPending(), { timeout: 10000 }).catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 500));
    const third = await open();
    const log = await third.evaluate(() => qiluanPage.log);
    const files = await third.evaluate(() => FS.readdir("/qiluan-data").filter((n) => n[0] !== ".").sort());
    check("two tabs on one IndexedDB: a clear in one survives the other tab saving after it",
          cleared && log.includes(SavedClear) && files.includes("other-tab"),
          `${cleared ? "cleared" : "no clear"}; a new tab reads ${log.filter((l) => l.startsWith("progress")).join("; ") || "no progress"}; files ${files.join(", ")}`);
  } finally {
    await context.close();
  }
}

// Decodes PNG bytes to RGBA in the page (the browser has the decoder; node has none without packages).
async function decodePng(page, bytes) {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch("data:image/png;base64," + b64)).blob();
    const bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    return { w: bitmap.width, h: bitmap.height, data: Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data) };
  }, Buffer.from(bytes).toString("base64"));
}

// The same frame of the same run, natively (Mesa, offscreen) and in the browser, captured by the engine.
const CaptureFrame = 40;
const captureArgs = (extra, frame = CaptureFrame) => `--verbose --fixed-dt 0.0166666667 --capture-frame ${frame} ${extra}`.trim();

function captureNative(extra, png, env = {}, frame = CaptureFrame) {
  const dataDir = fs.mkdtempSync(path.join(outDir, "native-data-"));
  execFileSync(nativeGame, [...captureArgs(extra, frame).split(" "), "--capture", png, "--size", `${Width}x${Height}`,
                            "--data-dir", dataDir],
               { env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy", ...env }, stdio: "pipe" });
  fs.rmSync(dataDir, { recursive: true, force: true });
  return fs.readFileSync(png);
}

async function captureInBrowser(browser, base, extra, png) {
  const { context, page } = await newPage(browser);
  await page.goto(`${base}/?args=${encodeURIComponent(captureArgs(extra) + " --capture /tmp/frame.png")}`);
  await page.waitForFunction(() => window.qiluanPage && qiluanPage.log.some((l) => l.includes("captured /tmp/frame.png")),
                             { timeout: 60000 });
  const bytes = Buffer.from(await page.evaluate(() => Array.from(FS.readFile("/tmp/frame.png"))));
  fs.writeFileSync(png, bytes);
  return { context, page, bytes };
}

const describe = (d) => d.sizes ? `sizes ${d.sizes}` :
  `mean |diff| ${d.meanAbs.toFixed(2)} levels (limit ${d.limits.meanAbs}), ` +
  `${(d.overFraction * 100).toFixed(2)}% of pixels off by more than 16 (limit ${d.limits.over16Fraction * 100}%)`;

async function compareChapterFrame(browser, base) {
  const native = captureNative("--chapter 0", path.join(outDir, "native-chapter0.png"));
  const other = captureNative("--chapter 1", path.join(outDir, "native-chapter1.png")); // must be refused
  const { context, page, bytes } = await captureInBrowser(browser, base, "--chapter 0", path.join(outDir, "web-chapter0.png"));
  const web = await decodePng(page, bytes);
  const same = difference(await decodePng(page, native), web);
  const wrong = difference(await decodePng(page, other), web);
  check(`chapter 0, frame ${CaptureFrame}: the browser's frame matches the native capture`, same.within, describe(same));
  check("the comparison refuses another chapter's frame", !wrong.within, describe(wrong));
  await context.close();
}

// The browser takes the WebGL context away and gives it back mid-chapter: the frame after is the same as
// the native one of that moment, so every GPU object was made again.
async function loseAndRestoreContext(browser, base) {
  const frame = 150;
  const native = captureNative("--chapter 0", path.join(outDir, "native-chapter0-later.png"), {}, frame);
  const { context, page } = await newPage(browser);
  await page.goto(`${base}/?args=${encodeURIComponent(captureArgs("--chapter 0", frame) + " --capture /tmp/frame.png")}`);
  await page.waitForFunction(() => window.qiluanPage && qiluanPage.frames >= 30, { timeout: 30000 });
  const lost = await page.evaluate(() => {
    const ext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
    window.qiluanLoseContext = ext;
    if (ext) ext.loseContext();
    return !!ext;
  });
  await page.waitForFunction(() => qiluanPage.frames >= 60, { timeout: 30000 });
  await page.evaluate(() => window.qiluanLoseContext && window.qiluanLoseContext.restoreContext());
  await page.waitForFunction(() => qiluanPage.log.some((l) => l.includes("captured /tmp/frame.png")) || qiluanPage.aborted,
                             { timeout: 60000 });
  const bytes = Buffer.from(await page.evaluate(() => Array.from(FS.readFile("/tmp/frame.png"))));
  fs.writeFileSync(path.join(outDir, "web-chapter0-after-context-loss.png"), bytes);
  const d = difference(await decodePng(page, native), await decodePng(page, bytes));
  const log = await page.evaluate(() => qiluanPage.log);
  check(`a WebGL context lost at frame 30 and back at 60: frame ${frame} matches the native one`,
        lost && d.within && log.some((l) => l.includes("GL context replaced")), describe(d));
  await context.close();
}

// A frame that throws (the game's --fail-frame, for tests) must not end the page: the failure is reported
// and the next frames run and take touch as before.
async function surviveAFailingFrame(browser, base) {
  const { context, page } = await newPage(browser, { touch: true });
  await openGame(page, base, "--verbose --chapter 0 --fail-frame 10");
  await page.waitForFunction(() => qiluanPage.frames >= 30 || qiluanPage.aborted || qiluanPage.exited !== null,
                             { timeout: 30000 });
  await tapThePrologue(page);
  const state = await page.evaluate(() => ({ log: qiluanPage.log, aborted: qiluanPage.aborted || null,
                                             exited: qiluanPage.exited }));
  const reported = state.log.find((l) => l.includes("a frame failed")) || "";
  check("an exception in frame 10 is reported and the game plays on to the prologue's clear",
        !state.aborted && state.exited === null && reported.includes("frame 10 failed on purpose") &&
        state.log.includes(Cleared),
        state.aborted ? `page aborted: ${state.aborted}` : reported || "no report of the failed frame");
  await context.close();
}

// Where the title screen's texts stand at 540 x 960 (pixels from the top left): the name and the start
// button's label.
const TitleTexts = [{ x: 140, y: 100, w: 260, h: 80 }, { x: 225, y: 795, w: 90, h: 45 }];

async function compareTitleFrame(browser, base) {
  const native = captureNative("", path.join(outDir, "native-title.png"));
  // The same title drawn without any font (fontconfig given no folders): the text regions must tell it apart.
  const emptyConfig = path.join(outDir, "no-fonts.conf");
  fs.writeFileSync(emptyConfig, '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n');
  const textless = captureNative("", path.join(outDir, "native-title-no-text.png"), { FONTCONFIG_FILE: emptyConfig });
  const { context, page, bytes } = await captureInBrowser(browser, base, "", path.join(outDir, "web-title.png"));
  await page.screenshot({ path: path.join(outDir, "shot-title.png") });
  const web = await decodePng(page, bytes);
  const a = await decodePng(page, native), none = await decodePng(page, textless);
  const whole = difference(a, web);
  check(`title, frame ${CaptureFrame}: the browser's frame matches the native capture`, whole.within, describe(whole));
  const texts = TitleTexts.map((box) => difference(a, web, box));
  check("the title's Chinese texts are drawn in the browser as natively",
        texts.every((d) => d.within), texts.map(describe).join("; "));
  const missing = TitleTexts.map((box) => difference(none, web, box));
  check("the text comparison refuses the title without its texts", missing.every((d) => !d.within),
        missing.map(describe).join("; "));
  await context.close();
}

// How far two RGBA pictures are apart (within `box`, or all of them), and whether that is within `limits`.
function difference(a, b, box = null, limits = Tolerance) {
  if (a.w !== b.w || a.h !== b.h) return { within: false, sizes: `${a.w}x${a.h} and ${b.w}x${b.h}`, limits };
  const r = box || { x: 0, y: 0, w: a.w, h: a.h };
  let sum = 0, over = 0;
  for (let y = r.y; y < r.y + r.h; ++y) {
    for (let x = r.x; x < r.x + r.w; ++x) {
      const i = (y * a.w + x) * 4;
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(a.data[i + c] - b.data[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 16) over += 1;
    }
  }
  const pixels = r.w * r.h;
  const meanAbs = sum / (pixels * 3), overFraction = over / pixels;
  return { within: meanAbs <= limits.meanAbs && overFraction <= limits.over16Fraction, meanAbs, overFraction, limits };
}

// Where a frame pixel of the game's portrait frame (540 x 960, y up) lies in the window, in CSS pixels.
async function frameToWindow(page) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return (x, y) => [r.left + x * r.width / Width, r.top + (Height - y) * r.height / Height];
}

// Everything the console said that a player's page should not: warnings, errors, uncaught exceptions and
// files the server did not have.
function watchConsole(page) {
  const said = [];
  page.on("console", (m) => { if (["warn", "warning", "error", "assert"].includes(m.type())) said.push(`${m.type()}: ${m.text()}`); });
  page.on("pageerror", (e) => said.push(`exception: ${e.message}`));
  page.on("response", (r) => { if (r.status() >= 400) said.push(`HTTP ${r.status()}: ${new URL(r.url()).pathname}`); });
  // A request the browser itself called off (net::ERR_ABORTED, e.g. the service worker's precache when a
  // newer fetch of the same file took its place) is no fault and puts nothing in the console.
  page.on("requestfailed", (r) => {
    const why = (r.failure() && r.failure().errorText) || "";
    if (!why.includes("ERR_ABORTED")) said.push(`failed: ${new URL(r.url()).pathname} ${why}`);
  });
  return said;
}

// A mouse in a desktop window: the canvas stands centred, and a click (its press on the canvas, its
// release heard on the whole document) must land where it was made. Played without --verbose, the
// console must stay quiet; the clear is read from the saves.
async function playByMouse(browser, base, width, height) {
  const { context, page } = await newPage(browser, { width, height });
  const said = watchConsole(page);
  await openGame(page, base, "--chapter 0");
  const at = await frameToWindow(page);
  await waitGameTime(page, 0.5);
  for (const [x, y, wait] of Prologue) {
    const [cx, cy] = at(x, y);
    await page.mouse.click(cx, cy);
    await waitGameTime(page, wait * 1.5);
  }
  await page.waitForFunction(() => FS.analyzePath("/qiluan-data/settings.json").exists &&
    FS.readFile("/qiluan-data/settings.json", { encoding: "utf8" }).includes("QLN_Clear_0"), { timeout: 10000 }).catch(() => {});
  const settings = await page.evaluate(() => FS.analyzePath("/qiluan-data/settings.json").exists ?
    FS.readFile("/qiluan-data/settings.json", { encoding: "utf8" }) : "");
  const overlay = await page.evaluate(() => !document.getElementById("turn").hidden);
  check(`${width}x${height} window: four mouse clicks (the third on the wheel) clear the prologue`,
        /"QLN_Clear_0"\s*:\s*(1|true)/.test(settings), settings.replace(/\s+/g, " ").slice(0, 120) || "no settings saved");
  check(`${width}x${height} window: the portrait frame stands centred, with no word about turning`, !overlay);
  if (width === 1920) {
    await page.waitForFunction(() => qiluanPage.musicMs !== null, { timeout: 30000 }).catch(() => {});
    check("no warning, error or missing file in the console over the prologue without --verbose", said.length === 0,
          said.slice(0, 4).join(" | ") || "quiet");
    // On localhost (a secure context) the sound plays through an AudioWorklet, and it does play.
    const audio = await page.evaluate(() => Module.qiluanAudio &&
      { kind: Module.qiluanAudio.kind, consumed: Module.qiluanAudio.consumed, state: Module.qiluanAudio.ctx.state });
    check("the sound plays through an AudioWorklet on localhost", audio && audio.kind === "worklet" && audio.consumed > 0,
          audio ? `${audio.kind}, ${audio.state}, ${audio.consumed} frames played` : "no audio");
  }
  await context.close();
}

// A phone held sideways gets a word to turn it (a tap plays on); at 3x the drawing buffer is capped and
// scaled up by the browser.
async function phoneShapes(browser, base) {
  {
    const { context, page } = await newPage(browser, { width: 844, height: 390, dpr: 3, touch: true });
    await openGame(page, base, "");
    const shown = await page.evaluate(() => !document.getElementById("turn").hidden &&
      document.getElementById("turn").textContent.includes("请竖屏游玩"));
    await page.screenshot({ path: path.join(outDir, "shot-landscape.png") });
    await page.touchscreen.tap(422, 195);
    const gone = await page.evaluate(() => document.getElementById("turn").hidden);
    check("a phone held sideways (844x390) is asked to turn it, and a tap plays on", shown && gone,
          `${shown ? "shown" : "not shown"}, ${gone ? "gone after a tap" : "still there after a tap"}`);
    await context.close();
  }
  {
    const { context, page } = await newPage(browser, { width: 390, height: 844, dpr: 3, touch: true });
    await openGame(page, base, "");
    await waitGameTime(page, 1.0);
    const c = await page.evaluate(() => ({ w: canvas.width, h: canvas.height, cw: canvas.clientWidth, ch: canvas.clientHeight,
                                          turn: !document.getElementById("turn").hidden }));
    await page.screenshot({ path: path.join(outDir, "shot-phone-390x844-dpr3.png") });
    check("a 390x844 phone at 3x draws at most 1080 pixels across, in the canvas's shape, upright",
          Math.min(c.w, c.h) === 1080 && Math.abs(c.w / c.h - c.cw / c.ch) < 0.01 && !c.turn,
          `drawing buffer ${c.w}x${c.h} for a ${c.cw}x${c.ch} CSS canvas`);
    await context.close();
  }
}

// A notched phone: the page hands CSS's safe-area insets (set through DevTools) to the game, which lays the
// HUD out inside them exactly as natively with --safe-area, and not as without them.
async function notchedPhone(browser, base) {
  const { context, page } = await newPage(browser);
  const cdp = await page.createCDPSession();
  try {
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 60, bottom: 30 } });
  } catch (e) {
    skip("a notched phone's insets reach the game", "no Emulation.setSafeAreaInsetsOverride in this Chromium");
    await context.close();
    return;
  }
  await page.goto(`${base}/?args=${encodeURIComponent(captureArgs("--chapter 1") + " --capture /tmp/frame.png")}`);
  await page.waitForFunction(() => window.qiluanPage && qiluanPage.log.some((l) => l.includes("captured /tmp/frame.png")),
                             { timeout: 60000 });
  const log = await page.evaluate(() => qiluanPage.log.filter((l) => l.includes("safe area:")));
  const bytes = Buffer.from(await page.evaluate(() => Array.from(FS.readFile("/tmp/frame.png"))));
  fs.writeFileSync(path.join(outDir, "web-notch-chapter1.png"), bytes);
  const web = await decodePng(page, bytes);
  const inset = captureNative("--chapter 1 --safe-area 60,0,30,0", path.join(outDir, "native-notch-chapter1.png"));
  const bare = captureNative("--chapter 1", path.join(outDir, "native-chapter1-bare.png"));
  const same = difference(await decodePng(page, inset), web);
  // The top of the frame (PNG rows, y down), where the chapter label and the buttons stand.
  const moved = difference(await decodePng(page, bare), web, { x: 0, y: 0, w: Width, h: 160 });
  check("a notch's CSS insets (60 px top, 30 bottom) reach the game", log.some((l) => l.includes("safe area: 60,0,30,0")),
        log.join("; ") || "no safe area in the log");
  check("the HUD inside the page's insets matches the native one inside --safe-area", same.within, describe(same));
  check("the comparison refuses the top of a HUD laid out without the insets", !moved.within, describe(moved));
  await context.close();
}

// The first download over a slow line: the progress bar moves and counts bytes.
async function slowDownload(browser, base) {
  const { context, page } = await newPage(browser, { width: 390, height: 844, dpr: 1, touch: true });
  await page.emulateNetworkConditions({ download: 1024 * 1024, upload: 256 * 1024, latency: 40 });
  await page.goto(`${base}/`);
  await page.waitForFunction(() => document.getElementById("status-bar").value > 0.2, { timeout: 30000, polling: 50 }).catch(() => {});
  const mid = await page.evaluate(() => ({ bar: document.getElementById("status-bar").value,
                                           bytes: document.getElementById("status-bytes").textContent,
                                           shown: qiluanPage.statusShown() }));
  await page.screenshot({ path: path.join(outDir, "shot-progress.png") });
  await page.emulateNetworkConditions(null);
  await page.waitForFunction(() => qiluanPage.frames >= 3, { timeout: 60000 });
  const end = await page.evaluate(() => qiluanPage.statusShown());
  check("over a slow line the first download shows a progress bar with its bytes, gone at the first frame",
        mid.shown && mid.bar > 0 && mid.bar < 1 && / \/ \d+\.\d MB$/.test(mid.bytes) && !end,
        `bar at ${(mid.bar * 100).toFixed(0)}%, "${mid.bytes}"`);
  await context.close();
}

// No WebGL at all: a message in the page, and a page that still answers (no frame loop spinning).
async function withoutWebGl(base) {
  const browser = await launch(["--disable-webgl"]);
  try {
    const { page } = await newPage(browser);
    await page.goto(`${base}/`);
    await page.waitForFunction(() => window.qiluanPage && (qiluanPage.fault() || qiluanPage.frames > 0),
                               { timeout: 30000 }).catch(() => {});
    const t0 = Date.now();
    const state = await Promise.race([
      page.evaluate(() => ({ fault: qiluanPage.fault(), frames: qiluanPage.frames, exited: qiluanPage.exited,
                             status: qiluanPage.statusShown() })),
      new Promise((resolve) => setTimeout(() => resolve(null), 5000))]);
    const answered = Date.now() - t0;
    await page.screenshot({ path: path.join(outDir, "shot-no-webgl.png") });
    check("without WebGL the page says so in Chinese, stops the game and still answers",
          state !== null && state.fault && state.fault.includes("WebGL 2") && state.frames === 0 && !state.status,
          state ? `${JSON.stringify(state.fault)}, answered in ${answered} ms, exit ${state.exited}` : "the page did not answer in 5 s");
  } finally {
    await browser.close();
  }
}

// An app on the home screen: a first visit in a lasting profile installs the service worker and its cache;
// Chromium's own check finds the page installable; with the server gone the page starts again and the
// prologue plays; a changed file makes a new version, which the next start takes over whole.
async function offlineApp() {
  const work = fs.mkdtempSync(path.join(outDir, "offline-"));
  const copy = path.join(work, "page"), shell = path.join(work, "shell");
  fs.cpSync(pageDir, copy, { recursive: true });
  let server = await serve(copy);
  const port = server.address().port, base = `http://127.0.0.1:${port}`;
  const stop = () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); });
  const browser = await launch([], { userDataDir: path.join(work, "profile") });
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.setViewport({ width: Width, height: Height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await openGame(page, base, "");
    const cached = () => page.evaluate(async () => {
      const keys = (await caches.keys()).filter((k) => k.startsWith("qiluan-"));
      const sizes = await Promise.all(keys.map(async (k) => (await (await caches.open(k)).keys()).length));
      return { keys, sizes, controlled: !!navigator.serviceWorker.controller };
    });
    await page.waitForFunction(async () => {
      const keys = await caches.keys();
      return navigator.serviceWorker.controller && keys.length === 1 && (await (await caches.open(keys[0])).keys()).length >= 11;
    }, { timeout: 60000, polling: 200 }).catch(() => {});
    const first = await cached();
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    check("Chromium finds the page installable (Page.getInstallabilityErrors)", installabilityErrors.length === 0,
          installabilityErrors.map((e) => e.errorId).join(", ") || `none; cache ${first.keys.join(",")} with ${first.sizes} files`);

    await stop();
    await page.reload();
    const offline = await page.waitForFunction(() => window.qiluanPage && qiluanPage.frames >= 3, { timeout: 30000 })
      .then(() => true, () => false);
    await page.goto(`${base}/?args=${encodeURIComponent("--verbose --chapter 0")}`).catch(() => {});
    await page.waitForFunction(() => window.qiluanPage && qiluanPage.frames >= 3, { timeout: 30000 }).catch(() => {});
    await tapThePrologue(page).catch(() => {});
    const log = await page.evaluate(() => window.qiluanPage ? qiluanPage.log : []);
    await page.screenshot({ path: path.join(outDir, "shot-offline-victory.png") });
    check("with the network cut after a first visit the page starts and the prologue plays to its clear",
          offline && log.includes(Cleared), `${offline ? "title reached" : "no title"}; ${log.filter((l) => l.startsWith("cleared")).join("; ") || "no clear"}`);

    // One file changes (the page's index.html) and the build stamps a new version.
    fs.cpSync(path.join(__dirname, "..", "..", "web", "shell"), shell, { recursive: true });
    fs.appendFileSync(path.join(shell, "index.html"), "<!-- version 2 -->\n");
    execFileSync("python3", [path.join(shell, "stamp-page"), shell, copy]);
    server = await serve(copy, port);
    await page.goto(`${base}/`);
    await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting,
                               { timeout: 60000, polling: 200 }).catch(() => {});
    await page.reload();
    // The page loads itself again once the new version has taken over: look until the game runs in it.
    for (let tries = 0; tries < 150; ++tries) {
      const done = await page.evaluate(() => !!window.qiluanPage && qiluanPage.frames >= 3 &&
        document.documentElement.outerHTML.includes("version 2")).catch(() => false);
      if (done) break;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    const after = await cached();
    const html = await page.evaluate(() => fetch("index.html").then((r) => r.text()));
    const version = fs.readFileSync(path.join(copy, "sw.js"), "utf8").match(/const Version = "([0-9a-f]+)"/)[1];
    check("after one file changed the new version is served whole, from one cache",
          after.keys.length === 1 && after.keys[0] === `qiluan-${version}` && after.sizes[0] === first.sizes[0] &&
          html.includes("version 2") && after.controlled,
          `caches ${after.keys.join(", ")} (${after.sizes}), the page ${html.includes("version 2") ? "new" : "old"}`);
  } finally {
    await browser.close();
    await stop().catch(() => {});
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// A second engine: Debian's Firefox ESR, driven over WebDriver BiDi, on an X server of its own (headless
// Firefox has no WebGL): the title frame as natively, the prologue by touch and by mouse, the clear kept
// across a reload.
async function firefox() {
  const names = ["the title, the prologue by touch and by mouse, the clear after a reload"];
  const executable = process.env.QILUAN_FIREFOX || onPath("firefox-esr") || onPath("firefox");
  const xvfb = onPath("Xvfb");
  if (!executable || !xvfb) { names.forEach((n) => skip(`Firefox: ${n}`, `${executable ? "Xvfb" : "firefox-esr"} is not installed`)); return; }
  const display = `:${90 + (process.pid % 500)}`;
  const x = spawn(xvfb, [display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], { stdio: "ignore" });
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  let browser = null;
  try {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    browser = await puppeteer.launch({ browser: "firefox", executablePath: executable, headless: false,
                                       env: { ...process.env, DISPLAY: display },
                                       // Touch events on a machine without a touch screen (the taps below).
                                       extraPrefsFirefox: { "dom.w3c_touch_events.enabled": 1 } });
    const version = await browser.version();
    // The title frame, captured by the engine in Firefox, against the native one.
    {
      const { context, page, bytes } = await captureInBrowser(browser, base, "", path.join(outDir, "firefox-title.png"));
      await page.screenshot({ path: path.join(outDir, "shot-firefox-title.png") });
      const native = captureNative("", path.join(outDir, "native-title.png"));
      const d = difference(await decodePng(page, native), await decodePng(page, bytes));
      check(`Firefox (${version}): the title frame matches the native capture`, d.within, describe(d));
      await context.close();
    }
    // By touch, in the game's portrait frame.
    {
      const { context, page } = await newPage(browser);
      await openGame(page, base, "--verbose --chapter 0");
      await tapThePrologue(page, tapInPage(page));
      let log = await page.evaluate(() => qiluanPage.log);
      check("Firefox: four taps clear the prologue", log.includes(Cleared), log.filter((l) => l.startsWith("cleared")).join("; ") || "no clear in the log");
      await page.waitForFunction(() => qiluanPage.syncs > 0 && !qiluanPage.syncPending(), { timeout: 10000 }).catch(() => {});
      await page.reload();
      await page.waitForFunction(() => window.qiluanPage && qiluanPage.frames >= 3, { timeout: 30000 });
      log = await page.evaluate(() => qiluanPage.log);
      check("Firefox: after a reload the game knows the prologue is cleared", log.includes(SavedClear),
            log.filter((l) => l.startsWith("progress")).join("; ") || "no progress in the log");
      await context.close();
    }
    // By mouse, in a wide window.
    {
      const { context, page } = await newPage(browser, { width: 1280, height: 720 });
      await openGame(page, base, "--verbose --chapter 0");
      const at = await frameToWindow(page);
      await waitGameTime(page, 0.5);
      for (const [fx, fy, wait] of Prologue) {
        const [cx, cy] = at(fx, fy);
        await page.mouse.click(cx, cy);
        await waitGameTime(page, wait * 1.5);
      }
      const log = await page.evaluate(() => qiluanPage.log);
      check("Firefox: four mouse clicks in a 1280x720 window clear the prologue", log.includes(Cleared),
            log.filter((l) => l.startsWith("cleared")).join("; ") || "no clear in the log");
      await context.close();
    }
  } catch (e) {
    check("Firefox: the tests ran to their end", false, String(e && e.message || e).split("\n")[0]);
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.close();
    x.kill();
  }
}

// Figures, not checks (speed targets belong to benchmarks): what a player downloads, gzipped as a server
// would send it; how long a fresh page takes to its first title frame; and the game's own CPU time in each
// animation frame (on SwiftShader the GL calls' share of it is larger than on a phone's GPU).
async function reportFigures(browser, base) {
  const sizes = fs.readdirSync(pageDir).sort().filter((name) => fs.statSync(path.join(pageDir, name)).isFile()).map((name) => {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    return { name, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  });
  const kb = (n) => (n / 1024).toFixed(0) + " KB";
  for (const f of sizes) console.log(`  download: ${f.name} ${kb(f.raw)}, gzipped ${kb(f.gzip)}`);
  const sum = (list, key) => list.reduce((t, f) => t + f[key], 0);
  const first = sizes.filter((f) => ["index.html", "qiluan-page.js", "qiluan.js", "qiluan.wasm", "qiluan.data"].includes(f.name));
  console.log(`  download before the first frame (page, wasm, JS, data with the font): ${kb(sum(first, "raw"))}, ` +
              `gzipped ${kb(sum(first, "gzip"))}`);
  console.log(`  download in all (with the music, fetched after the first frame): ${kb(sum(sizes, "raw"))}, ` +
              `gzipped ${kb(sum(sizes, "gzip"))}`);
  const firsts = [], cpu = [], longTasks = [];
  for (let run = 0; run < 3; ++run) {
    const { context, page } = await newPage(browser, { dpr: 2, touch: true });
    // The main thread's long tasks (over 50 ms) of start-up, as the browser reports them.
    await page.evaluateOnNewDocument(() => {
      window.qiluanLongTasks = [];
      if (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes.includes("longtask")) {
        new PerformanceObserver((list) => {
          for (const e of list.getEntries()) window.qiluanLongTasks.push([e.startTime, e.duration]);
        }).observe({ type: "longtask", buffered: true });
      }
    });
    await openGame(page, base, "");
    await page.waitForFunction(() => qiluanPage.frames >= 150 && qiluanPage.musicMs !== null, { timeout: 60000 });
    await waitGameTime(page, 1.0);
    const f = await page.evaluate(() => ({ first: qiluanPage.firstFrameMs, music: qiluanPage.musicMs,
                                           cpu: qiluanPage.frameCpuMs.slice(10), tasks: window.qiluanLongTasks }));
    firsts.push(f.first);
    cpu.push(...f.cpu);
    longTasks.push(f);
    await context.close();
  }
  for (const f of longTasks) {
    console.log(`  long tasks of start-up (first frame at ${f.first.toFixed(0)} ms, music in at ${f.music.toFixed(0)} ms): ` +
                (f.tasks.map(([at, d]) => `${d.toFixed(0)} ms at ${at.toFixed(0)} ms`).join(", ") || "none"));
  }
  const sorted = (a) => a.slice().sort((x, y) => x - y);
  const at = (a, q) => sorted(a)[Math.min(a.length - 1, Math.floor(q * a.length))];
  console.log(`  page load to the first title frame: ${sorted(firsts).map((t) => t.toFixed(0) + " ms").join(", ")} (3 fresh pages)`);
  for (const [w, h, dpr] of [[390, 844, 3], [360, 800, 2.625]]) {
    const { context, page } = await newPage(browser, { width: w, height: h, dpr, touch: true });
    await openGame(page, base, "");
    const f = await page.evaluate(() => ({ first: qiluanPage.firstFrameMs, w: canvas.width, h: canvas.height }));
    console.log(`  phone ${w}x${h} at ${dpr}x: first title frame ${f.first.toFixed(0)} ms, drawing ${f.w}x${f.h}`);
    await context.close();
  }
  console.log(`  title screen at 1080x1920 (dpr 2), game CPU per frame: median ${at(cpu, 0.5).toFixed(2)} ms, ` +
              `90th percentile ${at(cpu, 0.9).toFixed(2)} ms over ${cpu.length} frames`);
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch();
  try {
    // QILUAN_BROWSER_ONLY=name,name runs only those parts (while working on one).
    const only = (process.env.QILUAN_BROWSER_ONLY || "").split(",").filter((n) => n);
    const part = async (name, run) => { if (only.length === 0 || only.includes(name)) await run(); };
    await part("prologue", async () => {
      for (const dpr of [1, 2]) {
        const f = await playPrologue(browser, base, dpr);
        const cpu = f.cpu.slice().sort((x, y) => x - y);
        const median = cpu.length ? cpu[Math.floor(cpu.length / 2)] : NaN;
        console.log(`  dpr ${dpr}: playing the prologue, game CPU per frame median ${median.toFixed(2)} ms over ` +
                    `${cpu.length} frames`);
      }
    });
    await part("two-tabs", () => twoTabs(browser, base));
    await part("frames", () => compareChapterFrame(browser, base));
    await part("frames", () => compareTitleFrame(browser, base));
    await part("context", () => loseAndRestoreContext(browser, base));
    await part("fail-frame", () => surviveAFailingFrame(browser, base));
    await part("mouse", () => playByMouse(browser, base, 1280, 720));
    await part("mouse", () => playByMouse(browser, base, 1920, 1080));
    await part("phone", () => phoneShapes(browser, base));
    await part("notch", () => notchedPhone(browser, base));
    await part("progress", () => slowDownload(browser, base));
    await part("no-webgl", () => withoutWebGl(base));
    await part("offline", () => offlineApp());
    await part("firefox", () => firefox());
    await part("figures", () => reportFigures(browser, base));
  } catch (e) {
    check("the browser test ran to its end", false, String(e && e.message || e).split("\n")[0]);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`browser: ${passed} passed, ${failed} failed, ${skipped} skipped`);
  process.exit(failed === 0 ? 0 : 1);
})();
