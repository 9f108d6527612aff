// The page around the game: the saves folder in IndexedDB (loaded before the game starts, written through
// after every file the game replaces), the switches from the address (?args=--verbose%20--chapter%200),
// and a few figures for the browser test (window.qiluanPage).
"use strict";

(function () {
  const SaveDir = "/qiluan-data";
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

  const status = document.getElementById("status");
  const say = (text) => { if (status) status.textContent = text; };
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
      say("");
      fetchMusic();
    }
  });

  // The music comes after the first frame, in a package of its own (qiluan-music.js unpacks
  // qiluan-music.data into /resources/Audio): the game does not wait for nearly three quarters of the download.
  page.musicMs = null; // from the navigation's start to the music's files being in place
  function fetchMusic() {
    const script = document.createElement("script");
    script.src = "qiluan-music.js";
    script.onerror = () => console.warn("the music could not be fetched; the game plays without it");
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

  // IndexedDB writes are asynchronous and cannot be waited for by the game: one runs at a time, and a
  // change made while one runs starts another right after it.
  let syncing = false, again = false;
  function writeThrough() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) page.syncError = String(err);
      else page.syncs += 1;
      if (again) { again = false; writeThrough(); }
    });
  }
  page.writeThrough = writeThrough;
  page.syncPending = () => syncing || again;

  function mountSaves() {
    FS.mkdir(SaveDir);
    FS.mount(IDBFS, {}, SaveDir);
    // Every save is replaced atomically by renaming its finished temporary file over it: that rename is
    // the moment the new content counts, so it is the moment to copy it to IndexedDB. Setting a damaged
    // file aside is a rename too, and a removed file must go from IndexedDB as well.
    for (const name of ["rename", "unlink"]) {
      const original = FS[name];
      FS[name] = function (...a) {
        const result = original.apply(this, a);
        if (a.some((p) => typeof p === "string" && p.startsWith(SaveDir))) writeThrough();
        return result;
      };
    }
    Module.addRunDependency("saves");
    FS.syncfs(true, (err) => {
      if (err) {
        // The game still runs; it starts from empty saves and says why in its log.
        page.syncError = String(err);
        console.warn("saves could not be loaded from IndexedDB:", err);
      }
      page.savesLoaded = !err;
      Module.removeRunDependency("saves");
    });
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args ? args.split(" ").filter((a) => a.length > 0) : [],
    preRun: [mountSaves],
    print: (text) => { page.log.push(text); console.log(text); },
    printErr: (text) => { page.log.push(text); console.warn(text); },
    onRuntimeInitialized: () => { page.running = true; },
    onExit: (code) => { page.exited = code; page.running = false; },
    onAbort: (what) => { page.aborted = String(what); say("出错了：" + what); },
    setStatus: (text) => { if (text) say("载入中…"); },
  };
})();
