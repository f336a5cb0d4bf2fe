// Recordings and storage that go wrong in the page: a large kept run asked
// for by "best run" while a game runs, a large recording named by ?replay=
// that parts from the game (its own line, not "The game has ended"), a
// ?replay= that redirects to another site, and a top ten whose store fails
// (the quota used up, the site's data cleared mid-game): told on the page,
// kept, and stored once the browser lets it; a site whose art is missing or
// cut short.
//
// Needs ZANTIK_SITE, ZANTIK_HEADLESS and ZANTIK_ART as web.test.js.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { browser_for_tests, start_server, open_game, wait_running, type_keys } =
  require("./browser.js");
const { ranked_game_keys, five_block_seed } = require("./games.js");

const site = process.env.ZANTIK_SITE;
const browser = browser_for_tests({ ZANTIK_SITE: site, ZANTIK_HEADLESS: process.env.ZANTIK_HEADLESS,
                                    ZANTIK_ART: process.env.ZANTIK_ART });
const scratch = [];

after(() => {
  for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
});

// ---- recordings laid out by hand (docs/replay.md) ----------------------------------

function number(value) {
  const out = [];
  let v = BigInt(value);
  while (v >= 0x80n) {
    out.push(Number(v & 0x7fn) | 0x80);
    v >>= 7n;
  }
  out.push(Number(v));
  return out;
}

function chunk(kind, payload) {
  const head = Buffer.alloc(9);
  head[0] = kind.charCodeAt(0);
  head.writeUInt32LE(payload.length, 1);
  head.writeUInt32LE((~payload.length) >>> 0, 5);
  const body = Buffer.concat([head, Buffer.from(payload)]);
  const check = Buffer.alloc(4);
  check.writeUInt32LE(zlib.crc32(body) >>> 0);
  return Buffer.concat([body, check]);
}

function file_start() {
  const start = Buffer.alloc(16);
  start.write("ZANTIKRP", 0, "latin1");
  start.writeUInt32LE(1, 8);
  start.writeUInt32LE(zlib.crc32(start.subarray(0, 12)) >>> 0, 12);
  return Buffer.concat([start, chunk("H", [3, 0x31, 0x2e, 0x30, 0])]);
}

// About `size` bytes of valid poll events (no top-ten files, Space twice,
// then polls where the game reads the clock: a replay parts at call 5),
// a game's end with `score` points and the end chunk.
function poll_recording(size, score) {
  const parts = [file_start()];
  let length = parts[0].length;
  let call = 0;
  while (length < size) {
    const events = Math.min(Math.floor((size - length) / 3) + 1, 1300000);
    const start = call === 0 ? 4 : 0;
    const head = number(call + start + events + 1);
    const body = Buffer.alloc(events * 3);
    if (call === 0) {
      for (const name of ["topnames.top", "topscore.top"]) {
        head.push(5, 1, 1, 12, ...Buffer.from(name, "latin1"), 0);
      }
      head.push(3, 1, 32, 0, 3, 1, 32, 0);
      call = 4;
    }
    for (let i = 0; i < events; i++) {
      call++;
      body[3 * i] = 2;
      body[3 * i + 1] = 1;
      body[3 * i + 2] = call & 1;
    }
    call++;
    const payload = Buffer.concat([Buffer.from(head), body, Buffer.from([6, 1, ...number(score * 2)])]);
    parts.push(chunk("E", payload));
    length += parts[parts.length - 1].length;
  }
  parts.push(chunk("Z", [...number(call + 1), 0]));
  return Buffer.concat(parts);
}

function status_of(page) {
  return page.evaluate(() => document.getElementById("status").textContent);
}

async function wait_status(page, part, timeout = 60000) {
  try {
    await page.waitForFunction((part) => document.getElementById("status").textContent
      .includes(part), { timeout, polling: 100 }, part);
  } catch (error) {
    throw new Error(`the page never said "${part}" (it says "${await status_of(page)}")`);
  }
}

// ---- the tests ----------------------------------------------------------------------

test("a large kept run asked for while a game runs, and a large ?replay= that parts, " +
     "leave the game and the page alive", { timeout: 240000 }, async (t) => {
  if (browser.skipped(t)) return;
  const large = poll_recording(8 * 1024 * 1024, 500);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zantik-web-hostile-"));
  scratch.push(dir);
  fs.cpSync(site, dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "large.zrp"), large);
  const server = await start_server(dir);
  let page = null;
  try {
    page = await open_game(browser.chromium.browser, server);
    // 8 MiB kept among the runs, its game in the top ten: "best run" reads
    // them all while the game runs on.
    await page.evaluate((bytes) => {
      const FS = zantik_page.module.FS;
      FS.mkdirTree("/zantik/replays");
      FS.writeFile("/zantik/replays/run-20000101-000000.zrp", Uint8Array.from(atob(bytes),
                                                                               (c) => c.charCodeAt(0)));
      const table = new Uint8Array(20);
      table[0] = 500 & 255;
      table[1] = 500 >> 8;
      FS.writeFile("/zantik/topscore.top", table);
    }, large.toString("base64"));
    const offered = await page.evaluate(() => {
      const link = document.querySelector('#replay-links a[data-best="1"]');
      window.addEventListener("click", (event) => event.preventDefault(), { once: true });
      link.click();
      return link.download;
    });
    assert.equal(offered, "run-20000101-000000.zrp");
    // The game runs on: Space turns the intro's page.
    const frames = await page.evaluate(() => zantik_present.frames);
    await type_keys(page, " ");
    await page.waitForFunction((frames) => zantik_present.frames > frames, { timeout: 30000 },
                               frames);
    assert.ok(await page.evaluate(() => zantik_page.module._web_game_status()) < 0,
              "the game runs on");

    // The same file named by ?replay=: checked, played, and its parting
    // told on the page.
    await page.goto(`http://127.0.0.1:${server.address().port}/?replay=large.zrp`);
    await wait_status(page, "the game asks for a clock reading at call 5");
    const said = await status_of(page);
    assert.ok(said.startsWith("large.zrp: "), said);
    assert.ok(!said.includes("The game has ended"), said);
  } finally {
    if (page) await page.close();
    server.close();
  }
});

test("a ?replay= that redirects to another site is refused", { timeout: 120000 }, async (t) => {
  if (browser.skipped(t)) return;
  const recording = poll_recording(0, 1);
  // Another origin (localhost, not 127.0.0.1) that lets every site read it.
  const elsewhere = http.createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "application/octet-stream",
                              "Access-Control-Allow-Origin": "*",
                              "Cross-Origin-Resource-Policy": "cross-origin" });
    response.end(recording);
  });
  await new Promise((resolve) => elsewhere.listen(0, "127.0.0.1", resolve));
  const target = `http://localhost:${elsewhere.address().port}/run.zrp`;
  // The site, with one address that redirects there.
  const server = await start_server(site);
  const front = http.createServer((request, response) => {
    if (request.url.startsWith("/moved.zrp")) {
      response.writeHead(302, { Location: target }).end();
      return;
    }
    const upstream = http.request({ host: "127.0.0.1", port: server.address().port,
                                    path: request.url, method: request.method,
                                    headers: request.headers }, (answer) => {
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    });
    request.pipe(upstream);
  });
  await new Promise((resolve) => front.listen(0, "127.0.0.1", resolve));
  const context = await browser.chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const origin = `http://127.0.0.1:${front.address().port}`;
    await page.goto(`${origin}/`);
    await wait_running(page);
    await page.goto(`${origin}/?replay=moved.zrp`);
    await wait_status(page, "a redirect is not followed");
    assert.equal(await page.evaluate(() => zantik_replay.given), null);
  } finally {
    await context.close();
    front.close();
    server.close();
    elsewhere.close();
  }
});

// A ranked game played and named; the store of its entry fails as `spoil`
// makes it fail once the game runs, the page says so, and once `mend` lets the browser store
// again the entry is stored (a later visit reads it).
async function store_that_fails(t, spoil, mend) {
  const seed_time = five_block_seed() + 7 * 65536;
  const server = await start_server(site);
  const context = await browser.chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    page.errors = [];
    const origin = `http://127.0.0.1:${server.address().port}`;
    const cdp = await page.createCDPSession();
    await page.goto(`${origin}/?start-time=${seed_time}`);
    await wait_running(page);
    await page.evaluate(() => { zantik_storage.retry_ms = 500; });
    await spoil(cdp, origin, page);
    for (const keys of ranked_game_keys) await type_keys(page, keys);
    await type_keys(page, "Kept\r");
    await wait_status(page, "The top ten could not be stored in this browser");
    assert.equal(await page.evaluate(() => zantik_storage.pending), true);
    await mend(cdp, origin);
    await wait_status(page, "The top ten is stored again.");
    await page.evaluate(() => window.location.reload());
    await wait_running(page);
    const names = await page.evaluate(() =>
      Array.from(zantik_page.module.FS.readFile("/zantik/topnames.top")));
    assert.ok(Buffer.from(names).toString("latin1").startsWith("Kept\r\n"),
              Buffer.from(names).toString("latin1"));
  } finally {
    await context.close();
    server.close();
  }
}

// The quota used up, as IndexedDB tells it: each put refused with a
// QuotaExceededError until there is room again.
test("a top ten whose store finds the quota used up is told, kept and stored later",
     { timeout: 180000 }, async (t) => {
  if (browser.skipped(t)) return;
  let page_of_test = null;
  await store_that_fails(t,
    async (cdp, origin, page) => {
      page_of_test = page;
      await page.evaluate(() => {
        const put = IDBObjectStore.prototype.put;
        window.zantik_storage_full = true;
        IDBObjectStore.prototype.put = function (...args) {
          if (window.zantik_storage_full) {
            throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
          }
          return put.apply(this, args);
        };
      });
    },
    () => page_of_test.evaluate(() => { window.zantik_storage_full = false; }));
});

test("a top ten whose stored data was cleared mid-game is told, kept and stored again",
     { timeout: 180000 }, async (t) => {
  if (browser.skipped(t)) return;
  let cleared = false;
  await store_that_fails(t,
    async (cdp, origin) => {
      await cdp.send("Storage.clearDataForOrigin", { origin, storageTypes: "indexeddb" });
      cleared = true;
    },
    async () => {});
  assert.ok(cleared);
});

test("a site whose art is missing or cut short says so and starts no game", { timeout: 180000 },
     async (t) => {
  if (browser.skipped(t)) return;
  const sites = {
    "missing": (dir) => fs.rmSync(path.join(dir, "zantik.data")),
    "cut short": (dir) => {
      const file = path.join(dir, "zantik.data");
      fs.writeFileSync(file, fs.readFileSync(file).subarray(0, 20000));
    },
  };
  for (const [how, spoil] of Object.entries(sites)) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zantik-web-art-"));
    scratch.push(dir);
    fs.cpSync(site, dir, { recursive: true });
    spoil(dir);
    const server = await start_server(dir);
    const page = await browser.chromium.browser.newPage();
    try {
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await wait_status(page, "The game's pictures could not be loaded");
      assert.equal(await page.evaluate(() => zantik_page.running === true), false, how);
    } finally {
      await page.close();
      server.close();
    }
  }
});
