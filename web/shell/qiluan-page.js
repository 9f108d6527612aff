// The page around the game: the first download's progress, the saves folder in IndexedDB (loaded before
// the game starts, written through after every file the game replaces), the switches from the address
// (?args=--verbose%20--chapter%200), a message in place of the game where the browser cannot run it, a
// hint to turn a phone held sideways, the service worker that keeps the game offline (sw.js), and a few
// figures for the browser test (window.qiluanPage).
"use strict";

(function () {
  const SaveDir = "/qiluan-data";
  // The page's files and their sizes, written in by the build (web/shell/stamp-page): the progress bar's
  // total. Unstamped (null), the bar counts the bytes without knowing how many are to come.
  const PageFiles = /*@PAGE_FILES@*/ null;
  const page = {
    log: [],            // every line the game printed
    firstFrameMs: null, // from the start of the page's navigation to the end of the game's first frame
    frames: 0,
    frameCpuMs: [],     // time spent inside each animation frame of the game
    savesLoaded: false,
    syncs: 0,           // completed write-throughs to IndexedDB
    syncError: null,
    exited: null,
  };
  window.qiluanPage = page;

  const $ = (id) => document.getElementById(id);
  const args = new URLSearchParams(location.search).get("args");

  // The game's animation frames, timed: the browser calls the main loop through requestAnimationFrame.
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    const start = performance.now();
    callback(t);
    const end = performance.now();
    if (!page.running) return;
    page.frames += 1;
    if (page.frameCpuMs.length < 10000) page.frameCpuMs.push(end - start);
    if (page.firstFrameMs === null) {
      page.firstFrameMs = end; // performance.now() counts from the navigation's start
      progress.done();
      whenIdle(fetchMusic);
      whenIdle(registerWorker);
    }
  });

  // Work that can wait runs when the browser has a moment between the game's frames (within a few seconds
  // at the latest), not in the frames of start-up.
  const whenIdle = (work) => (window.requestIdleCallback ? requestIdleCallback(() => work(), { timeout: 3000 })
                                                         : setTimeout(work, 500));

  // The music comes once the game runs and the page is idle, in a package of its own (qiluan-music.js
  // unpacks qiluan-music.data into /resources/Audio): the game does not wait for nearly three quarters of
  // the download, and its start does not compete with it.
  page.musicMs = null; // from the navigation's start to the music's files being in place
  function fetchMusic() {
    const script = document.createElement("script");
    script.src = "qiluan-music.js";
    script.onerror = () => console.log("the music could not be fetched; the game plays without it");
    document.body.appendChild(script);
    const arrived = () => {
      if (FS.analyzePath("/resources/Audio").exists && FS.readdir("/resources/Audio").length > 2) {
        page.musicMs = performance.now();
        // The game looks again for the tracks it found missing (the title's, asked for at start-up).
        Module.qiluanPackagesAdded = (Module.qiluanPackagesAdded | 0) + 1;
      } else {
        setTimeout(arrived, 100);
      }
    };
    arrived();
  }

  // The saves live in IndexedDB, shared by every tab of the game, and each tab has its own copy in memory.
  // A tab writes only the files it replaced or removed itself (a sync of its whole folder would take back
  // another tab's newer files and delete those it never saw), under a lock the tabs share, and tells the
  // other tabs which files changed; they read those files again. IndexedDB writes are asynchronous and
  // cannot be waited for by the game: one runs at a time, and a change made while one runs starts another
  // right after it.
  const changed = new Map(); // path -> replaced (true) or removed (false), not yet written
  let syncing = false, fromOtherTab = false;
  const channel = window.BroadcastChannel ? new BroadcastChannel("qiluan-saves") : null;
  const locked = (work) => (navigator.locks ? navigator.locks.request("qiluan-saves", work) : work());
  function savesStore(mode, use) {
    IDBFS.getDB(SaveDir, (err, db) => {
      if (err) { use(err); return; }
      let tx;
      try { tx = db.transaction([IDBFS.DB_STORE_NAME], mode); } catch (e) { use(e); return; }
      use(null, tx, tx.objectStore(IDBFS.DB_STORE_NAME));
    });
  }
  const inSaves = (p) => typeof p === "string" && p.startsWith(SaveDir + "/");
  function writeThrough() {
    if (syncing || changed.size === 0) return;
    syncing = true;
    const batch = new Map(changed);
    changed.clear();
    locked(() => new Promise((resolve) => savesStore("readwrite", (err, tx, store) => {
      if (err) { resolve(err); return; }
      for (const [file, replaced] of batch) {
        // A new file's folders go first (a fresh tab makes them again as it loads).
        const parts = file.slice(SaveDir.length + 1).split("/");
        for (let i = 1; i < parts.length && replaced; ++i) {
          IDBFS.loadLocalEntry(SaveDir + "/" + parts.slice(0, i).join("/"), (e, entry) => {
            if (!e) IDBFS.storeRemoteEntry(store, SaveDir + "/" + parts.slice(0, i).join("/"), entry, () => {});
          });
        }
        if (replaced) {
          IDBFS.loadLocalEntry(file, (e, entry) => {
            if (e) IDBFS.removeRemoteEntry(store, file, () => {}); // gone again since
            else IDBFS.storeRemoteEntry(store, file, entry, () => {});
          });
        } else {
          IDBFS.removeRemoteEntry(store, file, () => {});
        }
      }
      tx.oncomplete = () => resolve(null);
      tx.onabort = () => resolve(tx.error || new Error("the IndexedDB write was aborted"));
    }))).then((err) => {
      syncing = false;
      if (err) {
        page.syncError = String(err);
        // Kept for the next write, unless a newer change of the same file came meanwhile.
        for (const [file, replaced] of batch) if (!changed.has(file)) changed.set(file, replaced);
      } else {
        page.syncs += 1;
        if (channel) channel.postMessage([...batch.keys()]);
      }
      if (changed.size > 0 && !err) writeThrough();
    });
  }
  // Another tab wrote these files: take its versions (unless this tab has a newer change of its own).
  function readFromOtherTab(files) {
    savesStore("readonly", (err, tx, store) => {
      if (err) return;
      for (const file of files.filter(inSaves).sort()) {
        if (changed.has(file)) continue;
        IDBFS.loadRemoteEntry(store, file, (e, entry) => {
          if (e || changed.has(file)) return;
          fromOtherTab = true;
          try {
            if (entry) {
              if (!FS.isDir(entry.mode)) FS.mkdirTree(file.slice(0, file.lastIndexOf("/")));
              IDBFS.storeLocalEntry(file, entry, () => {});
            } else if (FS.analyzePath(file).exists) {
              IDBFS.removeLocalEntry(file, () => {});
            }
          } finally {
            fromOtherTab = false;
          }
          page.filesFromOtherTabs = (page.filesFromOtherTabs | 0) + 1;
        });
      }
    });
  }
  if (channel) channel.onmessage = (e) => { if (page.savesLoaded && Array.isArray(e.data)) readFromOtherTab(e.data); };
  page.writeThrough = writeThrough;
  page.syncPending = () => syncing || changed.size > 0;

  function mountSaves() {
    FS.mkdir(SaveDir);
    FS.mount(IDBFS, {}, SaveDir);
    // Every save is replaced atomically by renaming its finished temporary file over it: that rename is
    // the moment the new content counts, so it is the moment to copy it to IndexedDB. Setting a damaged
    // file aside is a rename too, and a removed file must go from IndexedDB as well.
    const rename = FS.rename, unlink = FS.unlink;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (!fromOtherTab && (inSaves(from) || inSaves(to))) {
        if (inSaves(from)) changed.set(from, false);
        if (inSaves(to)) changed.set(to, true);
        writeThrough();
      }
      return result;
    };
    // A file written in place (a lock file, say) counts once it is closed.
    const open = FS.open, close = FS.close;
    FS.open = function (file, flags) {
      const stream = open.apply(this, arguments);
      const bits = typeof flags === "string" ? FS.modeStringToFlags(flags) : flags;
      if (!fromOtherTab && stream && inSaves(stream.path) && (bits & 3) !== 0) stream.qiluanWrites = true;
      return stream;
    };
    FS.close = function (stream) {
      const result = close.apply(this, arguments);
      if (stream && stream.qiluanWrites && FS.analyzePath(stream.path).exists) { changed.set(stream.path, true); writeThrough(); }
      return result;
    };
    FS.unlink = function (file) {
      const result = unlink.apply(this, arguments);
      if (!fromOtherTab && inSaves(file)) { changed.set(file, false); writeThrough(); }
      return result;
    };
    Module.addRunDependency("saves");
    FS.syncfs(true, (err) => {
      if (err) {
        // The game still runs; it starts from empty saves and says why in its log.
        page.syncError = String(err);
        console.log("saves could not be loaded from IndexedDB:", String(err));
      }
      page.savesLoaded = !err;
      Module.removeRunDependency("saves");
    });
  }

  // The first download (the wasm and the data with the font), in bytes: emscripten reports the data's
  // progress through setStatus, the wasm's is counted here as it streams into the compiler. Once the game
  // has drawn, the status is gone for good (the music package reports through setStatus too).
  const progress = (() => {
    const size = (name) => (PageFiles && PageFiles[name] ? PageFiles[name].size : 0);
    const total = size("qiluan.wasm") + size("qiluan.data");
    let wasm = 0, data = 0, finished = false;
    const mb = (n) => (n / 1048576).toFixed(1);
    const show = () => {
      if (finished) return;
      const loaded = wasm + data;
      $("status-bar").value = total > 0 ? Math.min(1, loaded / total) : 0;
      $("status-bytes").textContent = total > 0 ? `${mb(loaded)} / ${mb(total)} MB` : `${mb(loaded)} MB`;
    };
    return {
      wasm: (n) => { wasm = n; show(); },
      // "Downloading data... (loaded/total)": scaled to the file's own size (a compressed transfer
      // counts its compressed bytes).
      status: (text) => {
        const m = /\((\d+)\/(\d+)\)/.exec(text || "");
        if (m && Number(m[2]) > 0) { data = (size("qiluan.data") || Number(m[2])) * Number(m[1]) / Number(m[2]); show(); }
      },
      done: () => {
        finished = true;
        $("status").hidden = true;
        $("status-text").textContent = "";
        $("status-bytes").textContent = "";
      },
    };
  })();
  page.statusShown = () => !$("status").hidden || $("status").textContent.trim() !== "";

  // The wasm, compiled while it streams in, with its bytes counted for the progress bar.
  function instantiateWasm(imports, receive) {
    fetch("qiluan.wasm", { credentials: "same-origin" }).then((response) => {
      if (!response.ok) throw new Error(`qiluan.wasm: HTTP ${response.status}`);
      let seen = 0;
      const counted = new ReadableStream({
        start(controller) {
          const reader = response.body.getReader();
          const pump = () => reader.read().then(({ done, value }) => {
            if (done) { controller.close(); return; }
            seen += value.length;
            progress.wasm(seen);
            controller.enqueue(value);
            pump();
          }, (e) => controller.error(e));
          pump();
        },
      });
      const streamed = new Response(counted, { headers: { "Content-Type": "application/wasm" } });
      return WebAssembly.instantiateStreaming(streamed, imports);
    }).then((result) => receive(result.instance, result.module), (e) => {
      fault("载入失败", "游戏文件没能下载完整（" + e + "）。请检查网络后刷新页面。");
      console.error("the game could not be loaded:", String(e));
    });
    return {};
  }

  // In place of the game: what went wrong, in the player's words, and what to try.
  function fault(title, text) {
    progress.done();
    $("fault-title").textContent = title;
    $("fault-text").textContent = text;
    $("fault").hidden = false;
  }
  page.fault = () => ($("fault").hidden ? null : $("fault").textContent);

  // A phone held sideways shows the game as a narrow strip: say so, once per turn (a tap plays on).
  const turn = $("turn");
  let turnDismissed = false;
  function checkOrientation() {
    const phone = matchMedia("(pointer: coarse)").matches && Math.min(innerWidth, innerHeight) < 600;
    const sideways = innerWidth > innerHeight;
    if (!sideways) turnDismissed = false;
    turn.hidden = !(phone && sideways && !turnDismissed);
  }
  turn.addEventListener("click", () => { turnDismissed = true; turn.hidden = true; });
  addEventListener("resize", checkOrientation);
  checkOrientation();

  // The cutout and system bars (viewport-fit=cover lets the canvas run under them): CSS's safe-area insets,
  // measured on a hidden probe and kept in Module.qiluanSafeArea for the game, which lays its screens out
  // inside them. Measured again on resize and rotation.
  const safeProbe = document.createElement("div");
  safeProbe.style.cssText = "position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;" +
    "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) " +
    "env(safe-area-inset-left,0px)";
  document.body.appendChild(safeProbe);
  function measureSafeArea() {
    const s = getComputedStyle(safeProbe);
    window.Module.qiluanSafeArea = { top: parseFloat(s.paddingTop) || 0, right: parseFloat(s.paddingRight) || 0,
                                     bottom: parseFloat(s.paddingBottom) || 0, left: parseFloat(s.paddingLeft) || 0 };
  }
  addEventListener("resize", measureSafeArea);
  addEventListener("orientationchange", measureSafeArea);

  // Offline play: sw.js keeps every file of this version (registered once the game has drawn, so that it
  // does not compete with the start). A new version it has installed waits; it takes over at the next
  // load, before the game starts, and the page loads itself again: one version's files throughout.
  const workers = "serviceWorker" in navigator && window.isSecureContext ? navigator.serviceWorker : null;
  function registerWorker() {
    if (!workers) return;
    workers.register("sw.js").then(() => {}, (e) => console.log("offline play is not available:", String(e)));
  }
  // The game's script comes once the page's first paint (the loading status) is on the screen: its
  // downloads and its start-up then never hold back what the player sees first. A hidden tab paints
  // nothing, and a browser without paint timing gets a short wait instead.
  function loadGame() {
    let added = false;
    const once = () => { if (!added) { added = true; addScript(); } };
    if (document.visibilityState === "hidden") { once(); return; }
    const paints = window.PerformanceObserver && PerformanceObserver.supportedEntryTypes || [];
    if (paints.includes("paint")) {
      new PerformanceObserver((list, observer) => {
        if (list.getEntriesByName("first-contentful-paint").length) { observer.disconnect(); setTimeout(once, 0); }
      }).observe({ type: "paint", buffered: true });
      setTimeout(once, 1000);
    } else {
      raf(() => setTimeout(once, 50));
    }
  }
  function addScript() {
    const script = document.createElement("script");
    script.src = "qiluan.js";
    script.async = true;
    document.body.appendChild(script);
  }
  function startOrUpdate() {
    if (!workers || !workers.controller) { loadGame(); return; }
    workers.getRegistration().then((registration) => {
      if (!registration || !registration.waiting) { loadGame(); return; }
      page.updating = true;
      workers.addEventListener("controllerchange", () => location.reload(), { once: true });
      registration.waiting.postMessage("take-over");
    }, loadGame);
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args ? args.split(" ").filter((a) => a.length > 0) : [],
    preRun: [mountSaves],
    print: (text) => { page.log.push(text); console.log(text); },
    // The game's log goes to stderr; it is a log, not a warning.
    printErr: (text) => { page.log.push(text); console.log(text); },
    instantiateWasm,
    onRuntimeInitialized: () => { page.running = true; },
    onExit: (code) => { page.exited = code; page.running = false; },
    onAbort: (what) => {
      page.aborted = String(what);
      fault("出错了", "游戏意外中止（" + what + "）。请刷新页面再试。");
    },
    setStatus: (text) => progress.status(text),
    // The engine found no WebGL 2 context for the canvas: the game cannot draw and has stopped.
    qiluanNoWebGl: () => {
      page.noWebGl = true;
      fault("无法显示游戏画面",
            "这个浏览器没有提供 WebGL 2，游戏画面无法绘制。请在浏览器设置中打开“硬件加速”（或 WebGL），" +
            "或换用较新版本的 Chrome、Edge、Firefox、Safari 后刷新页面。");
    },
  };
  measureSafeArea();
  startOrUpdate();
})();
