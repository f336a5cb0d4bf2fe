// The page records every run: a ranked game played in the page, its
// recording downloaded from the page's link, replays in zantik-headless
// to the page's top-ten files byte for byte and to its last frame palette
// index for palette index; the same recording named by ?replay= plays in
// the page to the same final screen without touching the stored top ten,
// and so does one dropped on the page. The runs no longer kept leave the
// browser's storage. A recording of another site is refused; a file that
// is no recording is named with what is wrong.
//
// Needs ZANTIK_SITE, ZANTIK_HEADLESS and ZANTIK_ART as web.test.js.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { browser_for_tests, start_server, open_game, wait_running, type_keys } =
  require("./browser.js");
const { game_folder } = require("./headless.js");
const { five_block_seed } = require("./games.js");
const { read_indexed_png } = require("./png.js");

const site = process.env.ZANTIK_SITE;
const headless = process.env.ZANTIK_HEADLESS;
const art = process.env.ZANTIK_ART;

const browser = browser_for_tests({ ZANTIK_SITE: site, ZANTIK_HEADLESS: headless, ZANTIK_ART: art });
const scratch = [];

after(() => {
  for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
});

function scratch_folder(what) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `zantik-web-${what}-`));
  scratch.push(dir);
  return dir;
}

async function wait_ended(page, deadline_ms) {
  await page.waitForFunction(() => zantik_page.module._web_game_status() >= 0,
                             { timeout: deadline_ms, polling: 100 });
  return page.evaluate(() => zantik_page.module._web_game_status());
}

// The machine's screen as palette indices, and the canvas's last frame.
async function last_frame(page) {
  return page.evaluate(() => {
    const module = zantik_page.module;
    const screen = new Uint8Array(module.HEAP32.buffer, module._web_screen_address(), 64000);
    const canvas = document.getElementById("screen").getContext("2d");
    return { indices: Array.from(screen),
             rgba: Array.from(canvas.getImageData(0, 0, 320, 200).data) };
  });
}

// The bytes a link of the page offers for download (the download itself
// held back), with the file name it offers.
async function offered(page, best) {
  return page.evaluate(async (best) => {
    const link = document.querySelector(`#replay-links a[data-best="${best ? 1 : 0}"]`);
    const hold = (event) => event.preventDefault();
    window.addEventListener("click", hold, { once: true });
    link.click();
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { name: link.download, bytes: Array.from(bytes) };
  }, best);
}

// The site with the recording beside it, as a host of both would serve it.
function site_with(recording) {
  const dir = scratch_folder("site");
  fs.cpSync(site, dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "run.zrp"), recording);
  return dir;
}

function stored_top_ten(page) {
  return page.evaluate(() => ["topnames.top", "topscore.top"].filter((name) =>
    zantik_page.module.FS.analyzePath(`/zantik/${name}`).exists));
}

let recording = null;
let headless_final = null;

test("a ranked game in the page, its recording downloaded, replays headless to the page's " +
     "top-ten files and last frame", { timeout: 240000 }, async (t) => {
  if (browser.skipped(t)) return;
  const seed_time = five_block_seed() + 7 * 65536;
  const server = await start_server(site);
  let page = null;
  try {
    page = await open_game(browser.chromium.browser, server, `?start-time=${seed_time}`);
    // BEEP on, five blocks along the floor (two full rows), a pause, "t",
    // the name entry, End.
    for (const keys of ["  b44442442p", "p2662" + "66662t", " Replayer\r"]) await type_keys(page, keys);
    await page.waitForFunction(() => zantik_storage.saves > 0 && zantik_storage.state === "free",
                               { timeout: 30000, polling: 100 });
    await type_keys(page, "e");
    assert.equal(await wait_ended(page, 30000), 0);
    const files = await page.evaluate(() => ["topnames.top", "topscore.top"].map((name) =>
      Array.from(zantik_page.module.FS.readFile(`/zantik/${name}`))));
    const frame = await last_frame(page);
    assert.ok(new Set(frame.indices).size > 2, "the last frame shows the top ten, not a blank");
    const last = await offered(page, false);
    const best = await offered(page, true);
    assert.match(last.name, /^run-.*\.zrp$/);
    assert.deepEqual(best, last, "the only run is both the last and the best");
    const kept = await page.evaluate(() => Array.from(zantik_replay.kept_bytes(false)));
    assert.deepEqual(last.bytes, kept);
    // The ended run is in the browser's storage too, as a new load reads it.
    await page.waitForFunction(() => zantik_storage.state === "free", { timeout: 30000 });
    await page.evaluate(() => zantik_replay.store());
    await page.evaluate(() => window.location.reload());
    await wait_running(page);
    assert.deepEqual(await page.evaluate((name) =>
      Array.from(zantik_page.module.FS.readFile(`/zantik/replays/${name}`)), last.name), last.bytes);
    assert.deepEqual(page.errors, []);

    recording = Buffer.from(last.bytes);
    t.diagnostic(`the recording: ${recording.length} bytes`);
    const dir = game_folder(art);
    scratch.push(dir);
    const shots = scratch_folder("shots");
    const file = path.join(shots, "run.zrp");
    fs.writeFileSync(file, recording);
    const run = spawnSync(headless, ["--replay", file, "--dir", dir, "--shots", shots],
                          { timeout: 120000 });
    assert.equal(run.status, 0, String(run.stderr));
    assert.deepEqual(Array.from(fs.readFileSync(`${dir}/topnames.top`)), files[0]);
    assert.deepEqual(Array.from(fs.readFileSync(`${dir}/topscore.top`)), files[1]);
    headless_final = read_indexed_png(fs.readFileSync(path.join(shots, "final.png")));
    assert.deepEqual(Array.from(headless_final.indices), frame.indices);
    assert.deepEqual(Array.from(headless_final.rgba), frame.rgba);
  } finally {
    if (page) await page.close();
    server.close();
  }
});

test("a recording named by ?replay= or dropped on the page plays to the same final screen " +
     "and stores no top ten", { timeout: 300000 }, async (t) => {
  if (browser.skipped(t)) return;
  assert.ok(recording && headless_final, "the recording of the test before");
  const server = await start_server(site_with(recording));
  const context = await browser.chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    page.errors = [];
    page.on("console", (message) => {
      if (message.type() === "error" || message.type() === "warning")
        page.errors.push(message.text());
    });
    const origin = `http://127.0.0.1:${server.address().port}`;
    await page.goto(`${origin}/?replay=run.zrp`);
    await wait_running(page);
    assert.equal(await page.evaluate(() => zantik_page.module._web_replaying()), 1);
    assert.equal(await wait_ended(page, 180000), 0);
    let frame = await last_frame(page);
    assert.deepEqual(frame.indices, Array.from(headless_final.indices));
    assert.deepEqual(await stored_top_ten(page), []);
    assert.deepEqual(page.errors, []);

    // Dropped on the page: a new load plays it.
    await Promise.all([
      page.waitForNavigation({ timeout: 60000 }),
      page.evaluate((bytes) => {
        const files = new DataTransfer();
        files.items.add(new File([Uint8Array.from(bytes)], "dropped.zrp"));
        window.dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true,
                                                     cancelable: true }));
      }, Array.from(recording)),
    ]);
    await wait_running(page);
    assert.equal(await page.evaluate(() => zantik_page.module._web_replaying()), 1);
    assert.equal(await wait_ended(page, 180000), 0);
    frame = await last_frame(page);
    assert.deepEqual(frame.indices, Array.from(headless_final.indices));
    assert.deepEqual(await stored_top_ten(page), []);

    // A normal run's start removes the runs no longer kept (the last 20
    // with a game, the new one not yet counted; none in a top ten here),
    // and the browser's storage forgets them too.
    await page.evaluate(async (bytes) => {
      const FS = zantik_page.module.FS;
      FS.mkdirTree("/zantik/replays");
      for (let i = 0; i < 21; i++) {
        const name = `run-20000101-0000${String(i).padStart(2, "0")}.zrp`;
        FS.writeFile(`/zantik/replays/${name}`, Uint8Array.from(bytes));
      }
      await zantik_replay.store();
    }, Array.from(recording));
    await page.goto(`${origin}/`);
    await wait_running(page);
    await page.evaluate(() => zantik_replay.store());
    const stored_runs = await page.evaluate(() => new Promise((resolve, reject) => {
      const opening = indexedDB.open("/zantik");
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const keys = opening.result.transaction("FILE_DATA").objectStore("FILE_DATA")
          .getAllKeys();
        keys.onsuccess = () => resolve(keys.result.filter((key) =>
          /^\/zantik\/replays\/run-.*\.zrp$/.test(key)).sort());
        keys.onerror = () => reject(keys.error);
      };
    }));
    assert.equal(stored_runs.length, 21, JSON.stringify(stored_runs));
    assert.ok(!stored_runs.includes("/zantik/replays/run-20000101-000000.zrp"));
    assert.ok(stored_runs.includes("/zantik/replays/run-20000101-000001.zrp"));

    // Another site's recording is refused, with one line.
    await page.goto(`${origin}/?replay=${encodeURIComponent("http://localhost:9/run.zrp")}`);
    await page.waitForFunction(() => document.getElementById("status").textContent
      .includes("only a recording of this site"), { timeout: 60000, polling: 100 });
    assert.deepEqual(page.errors, []);
    // A file that is no recording: the reader's line, naming it, and no game.
    await page.goto(`${origin}/?replay=index.html`);
    await page.waitForFunction(() => document.getElementById("status").textContent
      .startsWith("index.html: "), { timeout: 60000, polling: 100 });
    assert.equal(await page.evaluate(() => zantik_page.module._web_game_status()), 2);
  } finally {
    await context.close();
    server.close();
  }
});
