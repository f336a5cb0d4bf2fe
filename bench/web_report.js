// The browser edition's figures: the site's files raw and gzipped, and
// page load to first frame in headless Chromium, on a first visit (the
// service worker installed and the page loaded once more through it) and
// on a later one. Run by hand through bench/web_report.sh.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { start_browser, stop_browser, start_server } = require("../tests/web/browser.js");
const { median } = require("./web_bench.js");

const site = path.resolve(process.argv[2]);
const visits = Number(process.env.ZANTIK_BENCH_VISITS || 5);

function sizes() {
  for (const name of ["zantik.wasm", "zantik.js", "zantik.data", "zantik.worker.js"]) {
    const bytes = fs.readFileSync(path.join(site, name));
    console.log(`${name.padEnd(18)} ${String(bytes.length).padStart(8)} bytes, ` +
                `gzip -9 ${String(zlib.gzipSync(bytes, { level: 9 }).length).padStart(7)}`);
  }
  const page = fs.readdirSync(site).filter((name) => /\.(html|css)$|^(?!zantik).*\.js$/.test(name));
  const all = Buffer.concat(page.map((name) => fs.readFileSync(path.join(site, name))));
  console.log(`${"page (html/css/js)".padEnd(18)} ${String(all.length).padStart(8)} bytes, ` +
              `gzip -9 ${String(zlib.gzipSync(all, { level: 9 }).length).padStart(7)}`);
  // What a first visit loads, each file gzipped as a server sends it: the
  // page, its style, its manifest, every script it lists, the service
  // worker, the game.
  const html = fs.readFileSync(path.join(site, "index.html"), "utf8");
  const listed = [...html.matchAll(/<(?:script[^>]*src|link rel="(?:stylesheet|manifest)"[^>]*href)="([^"]+)"/g)]
    .map((match) => match[1]).filter((name) => fs.existsSync(path.join(site, name)));
  const visit = [...new Set(["index.html", ...listed, "isolation-worker.js", "zantik.js",
                             "zantik.wasm", "zantik.worker.js", "zantik.data"])];
  let total = 0;
  for (const name of visit)
    total += zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
  console.log(`a visit loads ${visit.length} files: ${total} bytes gzipped (gzip -9 each; ` +
              `target at most 100000)`);
}

// Milliseconds from the start of the navigation asked for to the first
// frame that is not all black.
async function first_frame(page, address) {
  const start = Date.now();
  await page.goto(address);
  await page.waitForFunction(() => typeof zantik_present !== "undefined" &&
                                   zantik_present.first_frame_ms > 0,
                             { timeout: 60000, polling: 10 });
  const in_page = await page.evaluate(() => zantik_present.first_frame_ms);
  return { total: Date.now() - start, in_page };
}

async function main() {
  sizes();
  const started = await start_browser();
  if (!started.browser) throw new Error(started.reason);
  const firsts = [], laters = [], in_pages = [];
  for (let i = 0; i < visits; i++) {
    const server = await start_server(site);  // a new origin: a first visit
    const address = `http://127.0.0.1:${server.address().port}/`;
    const page = await started.browser.newPage();
    firsts.push((await first_frame(page, address)).total);
    const later = await first_frame(page, address);
    laters.push(later.total);
    in_pages.push(later.in_page);
    await page.close();
    server.close();
  }
  console.log(`first visit, load to first frame: median ${median(firsts)} ms (${firsts.join(" ")})`);
  console.log(`later visit, load to first frame: median ${median(laters)} ms (${laters.join(" ")})`);
  console.log(`later visit, navigation start to first frame in the page: median ` +
              `${median(in_pages).toFixed(0)} ms`);
  await stop_browser(started);
}

main().catch((error) => {
  console.error(`web_report: ${error.message}`);
  process.exit(1);
});
