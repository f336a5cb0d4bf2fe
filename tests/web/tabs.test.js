// Two tabs of the site save a top-ten entry at the same moment, 20 times
// (each time on a new origin, a few rounds side by side): the stored files
// keep both entries.
//
// Needs ZANTIK_SITE as web.test.js.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const { browser_for_tests, start_server, open_game, wait_running, type_keys, round_queue } =
  require("./browser.js");
const { key_event, ranked_game_keys, five_block_seed } = require("./games.js");

const site = process.env.ZANTIK_SITE;
const rounds = 20;
const names = ["TabA", "TabB"];
const files = ["topnames.top", "topscore.top"];

const browser = browser_for_tests({ ZANTIK_SITE: site });

async function type_key(page, key) {
  await page.evaluate((event) => {
    window.dispatchEvent(new KeyboardEvent("keydown", { ...event, bubbles: true }));
  }, key_event(key));
}

// One round on a new origin: both tabs' games, Enter in both at once; the
// name first in the stored table.
async function save_together(round, seed_time) {
  const server = await start_server(site);
  try {
    const pages = [];
    // Each in a window of its own, both shown.
    for (const name of names) pages.push(await open_game(browser.chromium.browser, server,
                                                         `?start-time=${seed_time}`, true));
    // The games one after the other; the names, all but their Enter.
    for (const [i, page] of pages.entries()) {
      for (const keys of ranked_game_keys) await type_keys(page, keys);
      await type_keys(page, names[i]);
    }
    // Enter in both at once.
    await Promise.all(pages.map((page) => type_key(page, "\r")));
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
    // Both names in the names file, two scores in the scores file.
    const stored_names = Buffer.from(stored[0]).toString("latin1").split("\r\n");
    assert.deepEqual(stored_names.slice(0, 2).sort(), names,
                     `round ${round}: the stored top ten lost an entry: ${stored_names}`);
    assert.ok(stored_names.slice(2).every((name) => name === ""), `round ${round}`);
    const scores = Array.from({ length: 10 }, (_, k) => stored[1][2 * k] + 256 * stored[1][2 * k + 1]);
    assert.ok(scores[0] >= scores[1] && scores[1] > 0 && scores.slice(2).every((v) => v === 0),
              `round ${round}: scores ${scores}`);
    for (const page of pages) {
      assert.deepEqual(page.errors, [], `round ${round}`);
      await page.close();
    }
    return stored_names[0];
  } finally {
    server.close();
  }
}

// The rounds a few at a time (round_queue), each on its own origin.
test(`two tabs saving at the same moment keep both entries, ${rounds} times`,
     { timeout: 1200000 }, async (t) => {
  if (browser.skipped(t)) return;
  const seed_time = five_block_seed() + 7 * 65536;
  const queue = round_queue();
  const results = await Promise.allSettled(Array.from({ length: rounds },
    (_, round) => queue.run(() => save_together(round, seed_time))));
  const failed = results.find((result) => result.status === "rejected");
  if (failed) throw failed.reason;
  const seen = names.map((name) => results.filter((result) => result.value === name).length);
  t.diagnostic(`first in the table: ${names[0]} ${seen[0]} times, ${names[1]} ${seen[1]} times`);
});
