// While the page plays a recording its keys are the replay's controls. A
// run of two games is recorded in the page (the first: ten seconds of
// falling stones, a drop, "t", a ranked name, Restart; the second: the
// game's own pause at its first stone, then "t" and End), then played by
// ?replay= once for each control:
//   p   once the replay took the key, the emulated PC stands still (its
//       change counter and its own time, for 2 s) until p again, and
//       then goes on;
//   n   the second game's paused screen, palette index for palette index
//       as the recorded run showed it, comes in less real time than half
//       the emulated time the replay passed (the first game's rest);
//   +   three times: the emulated PC runs eight times as fast as the real
//       clock (more than 5, less than 12, over 12 emulated seconds);
//   X   the replay ends where it is, the page says so, no top ten stored.
//
// Needs ZANTIK_SITE as web.test.js.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { browser_for_tests, start_server, open_game, type_keys } = require("./browser.js");

const site = process.env.ZANTIK_SITE;

const browser = browser_for_tests({ ZANTIK_SITE: site });
const scratch = [];

after(() => {
  for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
});

const free_fall_ms = 30000;  // the first game's stones falling by themselves
const paused_ms = 2000;      // the second game held in its own pause

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The emulated PC's own time (ms), its change counter and the page's clock.
function moment(page) {
  return page.evaluate(() => ({ own_ms: zantik_page.module._web_own_ms(),
                                changes: zantik_page.module._web_changes(),
                                real_ms: performance.now() }));
}

// The machine's screen as palette indices, in base64.
function screen_indices(page) {
  return page.evaluate(() => {
    const module = zantik_page.module;
    const at = module._web_screen_address();
    let text = "";
    for (let i = 0; i < 64000; i += 8000)
      text += String.fromCharCode(...module.HEAPU8.subarray(at + i, at + i + 8000));
    return btoa(text);
  });
}

async function wait_ended(page, deadline_ms) {
  await page.waitForFunction(() => zantik_page.module._web_game_status() >= 0,
                             { timeout: deadline_ms, polling: 50 });
  return page.evaluate(() => zantik_page.module._web_game_status());
}

// The run to replay, recorded once: the recording, the emulated times at
// which the first game's play began and ended, and the second game's
// screen during its pause (base64 palette indices).
let recorded = null;

async function record_run() {
  const server = await start_server(site);
  let page = null;
  try {
    page = await open_game(browser.chromium.browser, server, "?start-time=1000000");
    // The intro's two pages; "4" is read at the first game's first poll.
    await type_keys(page, "  4");
    const play_ms = (await moment(page)).own_ms;
    await wait(free_fall_ms);
    await type_keys(page, "2t");
    const over_ms = (await moment(page)).own_ms;
    await type_keys(page, " ");
    await page.waitForFunction(() => zantik_page.module._web_reading_line() === 1,
                               { timeout: 30000, polling: 50 });
    await type_keys(page, "Keys\r");
    await type_keys(page, "r");
    // "p" waits from the restart to the second game's first poll; the "z"
    // that the game's pause reads and drops says the pause has begun.
    await type_keys(page, "pz");
    const paused_screen = await screen_indices(page);
    await wait(paused_ms);
    await type_keys(page, "pt e");
    assert.equal(await wait_ended(page, 30000), 0);
    const recording = Buffer.from(await page.evaluate(() =>
      Array.from(zantik_replay.kept_bytes(false))));
    assert.deepEqual(page.errors, []);
    return { recording, play_ms, over_ms, paused_screen };
  } finally {
    if (page) await page.close();
    server.close();
  }
}

// The site with the run beside it, served on an origin of its own.
async function replay_site() {
  if (!recorded) recorded = record_run();
  const run = await recorded;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zantik-web-keys-"));
  scratch.push(dir);
  fs.cpSync(site, dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "run.zrp"), run.recording);
  return { run, server: await start_server(dir) };
}

// Half a second into the first game's play, as the recording has it.
async function into_first_game(page, run) {
  assert.equal(await page.evaluate(() => zantik_page.module._web_replaying()), 1);
  await page.waitForFunction((ms) => zantik_page.module._web_own_ms() >= ms,
                             { timeout: 60000, polling: 20 }, run.play_ms + 500);
}

const cases = [
  {
    name: "p pauses the replay until p again",
    async check(page) {
      await type_keys(page, "p");
      const paused = await moment(page);
      // The stones fall every 0.8 s: a replay that went on would change.
      await wait(2000);
      const later = await moment(page);
      assert.deepEqual([later.changes, later.own_ms], [paused.changes, paused.own_ms],
                       "the replay moved while paused");
      await type_keys(page, "p");
      await page.waitForFunction((changes) => zantik_page.module._web_changes() !== changes,
                                 { timeout: 30000, polling: 20 }, paused.changes);
    },
  },
  {
    name: "n goes on to the second game without playing the rest of the first",
    async check(page, run, t) {
      // Before the key: once taken, the replay may be far on already.
      const from = await moment(page);
      await type_keys(page, "n");
      await page.waitForFunction((want) => {
        const module = zantik_page.module;
        const screen = module.HEAPU8.subarray(module._web_screen_address(),
                                              module._web_screen_address() + 64000);
        const bytes = atob(want);
        for (let i = 0; i < 64000; i++) if (screen[i] !== bytes.charCodeAt(i)) return false;
        return true;
      }, { timeout: 60000, polling: 20 }, run.paused_screen);
      const to = await moment(page);
      const emulated = to.own_ms - from.own_ms;
      const real = to.real_ms - from.real_ms;
      assert.ok(emulated >= run.over_ms - run.play_ms - 500,
                `the replay passed ${emulated} ms, less than the first game's rest`);
      t.diagnostic(`${emulated} ms of the replay in ${real.toFixed(0)} ms`);
      assert.ok(real < emulated / 2,
                `${real.toFixed(0)} ms of real time for ${emulated} ms of the replay`);
    },
  },
  {
    name: "+ three times runs the replay eight times as fast",
    async check(page, run, t) {
      await type_keys(page, "+++");
      const from = await moment(page);
      await page.waitForFunction((ms) => zantik_page.module._web_own_ms() >= ms ||
                                         zantik_page.module._web_game_status() >= 0,
                                 { timeout: 60000, polling: 10 }, from.own_ms + 12000);
      const to = await moment(page);
      assert.equal(await page.evaluate(() => zantik_page.module._web_game_status()), -1,
                   "the replay ended within 12 s of emulated time");
      const ratio = (to.own_ms - from.own_ms) / (to.real_ms - from.real_ms);
      t.diagnostic(`emulated time ran ${ratio.toFixed(2)} times as fast`);
      assert.ok(ratio > 5 && ratio < 12, `emulated time ran ${ratio.toFixed(2)} times as fast`);
    },
  },
  {
    name: "X ends the replay at once and stores no top ten",
    async check(page, run, t) {
      const from = await moment(page);
      await type_keys(page, "X");
      assert.equal(await wait_ended(page, 30000), 0);
      const to = await moment(page);
      t.diagnostic(`${to.own_ms - from.own_ms} ms of the replay after X`);
      assert.ok(to.own_ms - from.own_ms < 2000,
                `the replay went on for ${to.own_ms - from.own_ms} ms after X`);
      assert.match(await page.evaluate(() => document.getElementById("status").textContent),
                   /The game has ended/);
      assert.deepEqual(await page.evaluate(() => ["topnames.top", "topscore.top"].filter(
        (name) => zantik_page.module.FS.analyzePath(`/zantik/${name}`).exists)), []);
    },
  },
];

for (const { name, check } of cases) {
  test(name, { timeout: 180000 }, async (t) => {
    if (browser.skipped(t)) return;
    const { run, server } = await replay_site();
    let page = null;
    try {
      page = await open_game(browser.chromium.browser, server, "?replay=run.zrp");
      await into_first_game(page, run);
      await check(page, run, t);
      assert.deepEqual(page.errors, []);
    } finally {
      if (page) await page.close();
      server.close();
    }
  });
}
