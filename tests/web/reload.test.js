// The page starts the game however it is opened again: the browser's
// reload, a reload that bypasses the cache, back and forward, a second tab;
// each many times, each time from a fresh profile (a new browser context
// of the one browser; a few side by side) and a new origin, with the site's service worker giving the isolation,
// and once more on a host that sends the isolation headers itself.
//
// Needs ZANTIK_SITE, ZANTIK_HEADLESS and ZANTIK_ART as web.test.js.
"use strict";

const { test, before } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const { browser_for_tests, start_server, isolation_headers, wait_running, base64, round_queue } =
  require("./browser.js");
const { game_folder, play_headless } = require("./headless.js");

const site = process.env.ZANTIK_SITE;
const headless = process.env.ZANTIK_HEADLESS;
const art = process.env.ZANTIK_ART;
const repeats = 10;
const start_time = 1000000;

const browser = browser_for_tests({ ZANTIK_SITE: site, ZANTIK_HEADLESS: headless, ZANTIK_ART: art });
let intro = null;

before(() => {
  const folder = game_folder(art);
  const run = play_headless(headless, folder, "<shot intro>", start_time);
  fs.rmSync(folder, { recursive: true, force: true });
  assert.ok(run.pictures.intro, `zantik-headless made no intro shot: ${run.stderr}`);
  intro = base64(run.pictures.intro.rgba);
});

// Waits until the game runs in page and its canvas shows the intro.
async function reaches_intro(page, what) {
  await wait_running(page);
  const shown = await page.evaluate((screen) => zantik_test.run_steps(
    [{ name: "intro", screen, key: null }], 30000), intro);
  assert.equal(shown.matched.length, 1, `${what}: the intro was not shown`);
  assert.equal(await page.evaluate(() => window.crossOriginIsolated), true, what);
}

// A history step (back or forward) to page's game, waited for.
async function history_step(page, step) {
  await Promise.all([page.waitForNavigation({ timeout: 60000 }).catch(() => {}), step()]);
}

const ways = {
  "the browser's reload": async (page) => {
    await page.reload({ timeout: 60000 }).catch(() => {});
  },
  "a reload that bypasses the cache": async (page) => {
    await page.reload({ ignoreCache: true, timeout: 60000 }).catch(() => {});
  },
  "back and forward": async (page, address) => {
    await page.goto("about:blank");
    await history_step(page, () => page.goBack());
    await reaches_intro(page, "back");
    await page.goto(`${address}&away`);
    await reaches_intro(page, "another address of the site");
    await history_step(page, () => page.goBack());
    await reaches_intro(page, "back to the first address");
    await history_step(page, () => page.goForward());
  },
  "a second tab": async (page, address, context) => {
    const second = await context.newPage();
    await second.setViewport({ width: 960, height: 720 });
    await second.goto(address);
    return second;
  },
};

// One way, from a fresh profile and origin: the first visit, then the way
// twice (so once on a later visit too), each reaching the intro.
async function open_again(way, server_of) {
  const context = await browser.chromium.browser.createBrowserContext();
  const server = await server_of();
  try {
    const address = `http://127.0.0.1:${server.address().port}/?start-time=${start_time}`;
    const page = await context.newPage();
    await page.setViewport({ width: 960, height: 720 });
    await page.goto(address);
    await reaches_intro(page, "the first visit");
    for (const time of ["first", "second"]) {
      const shown = (await ways[way](page, address, context)) || page;
      await reaches_intro(shown, `${way}, the ${time} time`);
    }
  } finally {
    await context.close();
    server.close();
  }
}

// Each way's visits, from each kind of host: every test's visits start
// together with the first test, a few at a time (round_queue), each from
// its own profile and origin; each test waits for its own.
const hosts = {
  "from a fresh profile": () => start_server(site),
  "on a host that isolates the site": () => start_server(site, isolation_headers),
};
const visits = new Map();
function visits_of(way, host) {
  if (visits.size === 0) {
    const queue = round_queue();
    for (const each_way of Object.keys(ways)) {
      for (const [each_host, server_of] of Object.entries(hosts)) {
        // A test's visits stop at its first failure, as a loop would.
        let failed = false;
        const visit = () => failed ? null : open_again(each_way, server_of).catch((error) => {
          failed = true;
          throw error;
        });
        const done = Promise.all(Array.from({ length: repeats }, () => queue.run(visit)));
        done.catch(() => {});  // told by its test
        visits.set(`${each_way} ${each_host}`, done);
      }
    }
  }
  return visits.get(`${way} ${host}`);
}

for (const way of Object.keys(ways)) {
  test(`${way} starts the game, ${repeats} times from a fresh profile`,
       { timeout: 600000 }, async (t) => {
    if (browser.skipped(t)) return;
    await visits_of(way, "from a fresh profile");
  });
  test(`${way} starts the game on a host that isolates the site, ${repeats} times`,
       { timeout: 600000 }, async (t) => {
    if (browser.skipped(t)) return;
    await visits_of(way, "on a host that isolates the site");
  });
}
