// A hidden page suspends the emulated PC: during 5 s behind another tab
// the well in the machine's memory stays as it was, and once the page is
// shown again the stone goes on falling.
//
// Needs ZANTIK_SITE as web.test.js.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const { browser_for_tests, start_server, open_game } = require("./browser.js");

const site = process.env.ZANTIK_SITE;

const browser = browser_for_tests({ ZANTIK_SITE: site });

// The well (x 92..191, y 12..187) of the machine's screen, as the game
// left it, read straight from its memory.
function well(page) {
  return page.evaluate(() => {
    const module = zantik_page.module;
    const at = module._web_screen_address();
    const rows = [];
    for (let y = 12; y <= 187; y++) {
      rows.push(Array.from(module.HEAPU8.subarray(at + y * 320 + 92, at + y * 320 + 192)).join(","));
    }
    return rows.join(";");
  });
}

// Waits until the well differs from before.
async function changes_from(before, page, what) {
  const start = Date.now();
  while ((await well(page)) === before) {
    assert.ok(Date.now() - start < 30000, what);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test("a page hidden for 5 s leaves the well as it was, and the game goes on after",
     { timeout: 120000 }, async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  try {
    const page = await open_game(browser.chromium.browser, server, "?start-time=1000000");
    await page.keyboard.press("Space");
    await page.keyboard.press("Space");
    // The first stone falling: the well changes within two fall steps.
    await changes_from(await well(page), page, "the first stone did not fall");
    // Another tab in front: this one is hidden, and its PC suspended.
    const front = await browser.chromium.browser.newPage();
    await page.waitForFunction(() => document.visibilityState === "hidden" &&
                                     zantik_page.module._web_halted() === 1,
                               { timeout: 30000, polling: 50 });
    const hidden_at = await well(page);
    await new Promise((resolve) => setTimeout(resolve, 5000));
    assert.equal(await page.evaluate(() => document.visibilityState), "hidden");
    assert.equal(await well(page), hidden_at, "the well changed while the page was hidden");
    // Shown again: the stone falls on (a fall step is 0.8 s).
    await front.close();
    await page.bringToFront();
    await page.waitForFunction(() => document.visibilityState === "visible",
                               { timeout: 30000, polling: 50 });
    await changes_from(hidden_at, page, "the game did not go on after the page was shown");
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    server.close();
  }
});
