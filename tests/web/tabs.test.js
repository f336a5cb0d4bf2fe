// Two tabs of the site save a top-ten entry at the same moment, 20 times
// (each time on a new origin): the stored files keep both entries, byte
// for byte those of zantik-headless after the two games one after the
// other in either order.
//
// Needs ZANTIK_SITE, ZANTIK_HEADLESS and ZANTIK_ART as web.test.js.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const { start_browser, start_server, open_game, wait_running } = require("./browser.js");
const { game_folder, play_headless } = require("./headless.js");
const { key_event, ranked_game_keys, five_block_seed } = require("./games.js");

const site = process.env.ZANTIK_SITE;
const headless = process.env.ZANTIK_HEADLESS;
const art = process.env.ZANTIK_ART;
const rounds = 20;
const names = ["TabA", "TabB"];
const files = ["topnames.top", "topscore.top"];

let chromium = null;
let no_browser = null;
const folders = [];

before(async () => {
  for (const [name, value] of [["ZANTIK_SITE", site], ["ZANTIK_HEADLESS", headless],
                               ["ZANTIK_ART", art]]) {
    if (!value || !fs.existsSync(value)) throw new Error(`${name} is not set to an existing path`);
  }
  const started = await start_browser();
  if (started.browser) chromium = started;
  else no_browser = started.reason;
});

after(async () => {
  if (chromium) {
    await chromium.browser.close();
    fs.rmSync(chromium.profile, { recursive: true, force: true });
  }
  for (const dir of folders) fs.rmSync(dir, { recursive: true, force: true });
});

// zantik-headless's files after the ranked game played by first and then
// by second in one folder.
function saved_in_order(seed_time, first, second) {
  const dir = game_folder(art);
  folders.push(dir);
  const keys = ranked_game_keys.join("");
  for (const name of [first, second]) {
    const run = play_headless(headless, dir, `${keys}${name}<enter>e`, seed_time);
    assert.equal(run.status, 0, run.stderr);
  }
  return { files: files.map((file) => Array.from(fs.readFileSync(`${dir}/${file}`))) };
}

async function type(page, keys) {
  await page.evaluate((events) => {
    for (const event of events) {
      window.dispatchEvent(new KeyboardEvent("keydown", { ...event, bubbles: true }));
    }
  }, Array.from(keys, key_event));
}

async function keys_read(page) {
  assert.ok(await page.evaluate(() => zantik_test.keys_read(30000)), "keys not read");
}

test(`two tabs saving at the same moment keep both entries, ${rounds} times`,
     { timeout: 1200000 }, async (t) => {
  if (!chromium) return t.skip(`skipped: ${no_browser}`);
  const seed_time = five_block_seed() + 7 * 65536;
  const orders = [saved_in_order(seed_time, names[0], names[1]),
                  saved_in_order(seed_time, names[1], names[0])];
  assert.notDeepEqual(orders[0].files, orders[1].files);
  const seen = [0, 0];
  for (let round = 0; round < rounds; round++) {
    const server = await start_server(site);
    try {
      const pages = [];
      // Each in a window of its own, both shown.
      for (const name of names) pages.push(await open_game(chromium.browser, server,
                                                           `?start-time=${seed_time}`, true));
      await Promise.all(pages.map(async (page, i) => {
        for (const keys of ranked_game_keys) {
          await type(page, keys);
          await keys_read(page);
        }
        // The name, all but its Enter.
        await type(page, names[i]);
        await keys_read(page);
      }));
      // Enter in both at once.
      await Promise.all(pages.map((page) => type(page, "\r")));
      for (const page of pages) {
        await page.waitForFunction(() => zantik_storage.saves === 1 &&
                                         zantik_storage.state === "free",
                                   { timeout: 30000, polling: 50 });
      }
      // What is stored, as a later visit reads it.
      await pages[0].evaluate(() => window.location.reload());
      await wait_running(pages[0]);
      const stored = await pages[0].evaluate((names) => names.map((name) =>
        Array.from(zantik_page.module.FS.readFile(`/zantik/${name}`))), files);
      const order = orders.findIndex((expected) =>
        JSON.stringify(expected.files) === JSON.stringify(stored));
      assert.notEqual(order, -1, `round ${round}: the stored top ten lost an entry`);
      seen[order]++;
      for (const page of pages) {
        assert.deepEqual(page.errors, [], `round ${round}`);
        await page.close();
      }
    } finally {
      server.close();
    }
  }
  t.diagnostic(`saved first: ${names[0]} ${seen[0]} times, ${names[1]} ${seen[1]} times`);
});
