"use strict";
const { chromium } = require("playwright-core");
const { serve } = require("./serve.js");
(async () => {
  const server = await serve(process.argv[2]);
  const port = server.address().port;
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"] });
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  page.on("console", (m) => console.log("console:", m.text()));
  page.on("pageerror", (e) => console.log("pageerror:", e.message));
  await page.goto(`http://127.0.0.1:${port}/?args=--verbose`);
  await page.waitForTimeout(8000);
  const info = await page.evaluate(() => ({ running: qiluanPage.running, aborted: qiluanPage.aborted, loaded: qiluanPage.savesLoaded, err: qiluanPage.syncError, first: qiluanPage.firstFrameMs, frames: qiluanPage.frames, log: qiluanPage.log }));
  console.log(JSON.stringify(info, null, 1).slice(0, 3000));
  await page.screenshot({ path: "/tmp/web-smoke.png" });
  await browser.close(); server.close();
})().catch((e) => { console.error(e); process.exit(1); });
