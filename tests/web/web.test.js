// The browser edition in a real headless Chromium: the page shows what
// zantik-headless shows at the same moments, pixel for pixel and palette
// included; keys reach the game; the fall step keeps its time; the top ten
// survives a reload; full lines ring the bell.
//
// Needs ZANTIK_SITE (build/web/site), ZANTIK_HEADLESS (a native
// zantik-headless) and ZANTIK_ART (its game folder). Skipped, with the
// reason, where Chromium cannot start.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const { browser_for_tests, start_server, open_game, wait_running, base64 } = require("./browser.js");
const { game_folder, play_headless } = require("./headless.js");
const { key_name, five_block_seed } = require("./games.js");

const site = process.env.ZANTIK_SITE;
const headless = process.env.ZANTIK_HEADLESS;
const art = process.env.ZANTIK_ART;

const browser = browser_for_tests({ ZANTIK_SITE: site, ZANTIK_HEADLESS: headless, ZANTIK_ART: art });
const servers = [];
const folders = [];

after(() => {
  for (const server of servers) server.close();
  for (const dir of folders) fs.rmSync(dir, { recursive: true, force: true });
});

async function new_site() {
  const server = await start_server(site);
  servers.push(server);
  return server;
}

function headless_run(script, start_time, dir = null) {
  const folder = dir || game_folder(art);
  if (!dir) folders.push(folder);
  const run = play_headless(headless, folder, script, start_time);
  assert.equal(run.error, undefined, `zantik-headless: ${run.error}`);
  return { ...run, dir: folder };
}

function screen_step(run, name, key = null) {
  assert.ok(run.pictures[name], `zantik-headless made no shot ${name}`);
  return { name, screen: base64(run.pictures[name].rgba), key };
}

async function run_steps(page, steps, deadline_ms) {
  const result = await page.evaluate((s, d) => zantik_test.run_steps(s, d), steps, deadline_ms);
  const missing = steps[result.matched.length];
  assert.equal(result.matched.length, steps.length,
               missing && `the page never showed "${missing.name}"; last frame's first ` +
               `difference: ${JSON.stringify(result.difference)}`);
  return result.matched;
}

const start_time = 1000000;

test("the intro, the game screen and the screens after a move and NEXT equal zantik-headless's",
     { timeout: 120000 }, async (t) => {
  if (browser.skipped(t)) return;
  const run = headless_run("<shot intro>  <shot game>4<shot moved>n<shot no_next>X", start_time);
  assert.equal(run.status, 0, run.stderr);
  // The move and the toggle each change the screen.
  assert.notDeepEqual(run.pictures.moved.indices, run.pictures.game.indices);
  assert.notDeepEqual(run.pictures.no_next.indices, run.pictures.moved.indices);

  const page = await open_game(browser.chromium.browser, await new_site(), `?start-time=${start_time}`);
  // The server sent no isolation headers; the service worker gave them.
  assert.equal(page.first_headers["cross-origin-opener-policy"], undefined);
  assert.equal(page.first_headers["cross-origin-embedder-policy"], undefined);
  assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
  await run_steps(page, [screen_step(run, "intro")], 30000);
  // The move and the toggle are sent the moment the screen before them is
  // shown, well within the first fall step. The page watches its frames
  // before the keys start the game, so that it cannot miss the first.
  const shown = run_steps(page, [screen_step(run, "game", { key: "4", code: "Digit4" }),
                                 screen_step(run, "moved", { key: "n", code: "KeyN" }),
                                 screen_step(run, "no_next")], 30000);
  await page.waitForFunction(() => zantik_test.watching, { timeout: 30000, polling: 10 });
  await page.keyboard.press("Space");
  await page.keyboard.press("Space");
  await shown;
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The median fall step of one page's first game, in seconds.
async function median_fall_step(t, run) {
  const page = await open_game(browser.chromium.browser, await new_site(), `?start-time=${start_time}`);
  await page.keyboard.press("Space");
  await page.keyboard.press("Space");
  // After the measurement second and the fade: the first stone's screen.
  await run_steps(page, [screen_step(run, "game")], 30000);
  const times = await page.evaluate(() => zantik_test.well_changes(6500));
  await page.close();
  // A step's erase and redraw may land in two frames: changes closer than
  // a quarter of a second are one step.
  const steps = times.filter((at, i) => i === 0 || at - times[i - 1] > 250);
  const lengths = steps.slice(1).map((at, i) => (at - steps[i]) / 1000).sort((a, b) => a - b);
  assert.ok(lengths.length >= 5, `only ${lengths.length + 1} fall steps seen: ${lengths}`);
  const median = lengths[Math.floor(lengths.length / 2)];
  t.diagnostic(`fall steps (s): ${lengths.map((s) => s.toFixed(3)).join(" ")}; median ${median}`);
  return median;
}

// The fall step is counted in polls against one second's count of
// measuring passes, both on the emulated processor of fixed speed, which
// the page's worker keeps in step with the real clock: one game tells.
test("a fall step at level 1 lasts 0.8 s within 15 %", { timeout: 150000 }, async (t) => {
  if (browser.skipped(t)) return;
  const run = headless_run("  <shot game>X", start_time);
  const median = await median_fall_step(t, run);
  assert.ok(median >= 0.8 * 0.85 && median <= 0.8 * 1.15,
            `median fall step ${median} s, not within 0.68 .. 0.92 s`);
});

// A key typed on the page; a letter the test keyboard's layout lacks
// arrives as a layout of its own would send it, its key the letter.
async function type_key(page, c) {
  if (c.charCodeAt(0) > 126) {
    await page.evaluate((key) => window.dispatchEvent(new KeyboardEvent("keydown", { key })), c);
  } else {
    await page.keyboard.press(key_name(c));
  }
}

test("a ranked game rings one 333 ms tone per full line, and its top ten is there after a reload",
     { timeout: 150000 }, async (t) => {
  if (browser.skipped(t)) return;
  const seed_time = five_block_seed() + 7 * 65536;
  // BEEP on, five blocks side by side along the floor (two full rows), a
  // pause in the middle so the page can type on without a race with the
  // fall, "t", the name. Then, as after a reload, a game ended at once:
  // no points, no entry, the same top ten.
  // The name is typed with a slip put right: Backspace and Enter are keys
  // without a character, through the page's own mapping. Its "é" is kept
  // as "e", the letter the game's font has.
  const first_keys = ["  b44442442p", "p2662" + "66662t", " Anx\bn\u00e9\r"];
  const script = first_keys.join("").replace("\b", "<bs>").replace("\r", "<enter>")
    .replace("\u00e9", "e");
  const first = headless_run(script + "<shot top>e", seed_time);
  assert.equal(first.status, 0, first.stderr);
  assert.equal(first.lines.filter((line) => line === "bell").length, 2);
  const second = headless_run("  t <shot top_again>e", start_time, first.dir);
  assert.equal(second.status, 0, second.stderr);

  const server = await new_site();
  const page = await open_game(browser.chromium.browser, server, `?start-time=${seed_time}`);
  for (const keys of first_keys) {
    for (const key of keys) await type_key(page, key);
    assert.ok(await page.evaluate(() => zantik_test.keys_read(30000)), `keys ${keys} not read`);
  }
  await run_steps(page, [screen_step(first, "top")], 30000);
  // The bell: two tones of 333 ms, one after the other, heard to the end.
  await page.waitForFunction(() => zantik_bell.tones.length >= 2 &&
                                   zantik_bell.tones.every((tone) => tone.ended > 0),
                             { timeout: 30000, polling: 100 });
  const tones = await page.evaluate(() => zantik_bell.tones);
  assert.equal(tones.length, 2);
  for (const tone of tones) {
    assert.ok(Math.abs(tone.stop - tone.start - 0.333) < 0.001, JSON.stringify(tone));
    assert.ok(tone.ended >= tone.stop - 0.001, JSON.stringify(tone));
  }
  assert.ok(tones[1].start >= tones[0].stop + 0.069, JSON.stringify(tones));
  // The saved files are stored, byte for byte those of zantik-headless.
  await page.waitForFunction(() => zantik_storage.saves > 0 && zantik_storage.state === "free",
                             { timeout: 30000, polling: 100 });
  // Stored without a warning on the way.
  assert.deepEqual(page.errors, []);
  // As a player reloads (puppeteer's own reload leaves the page without
  // the isolation headers).
  await page.evaluate(() => window.location.reload());
  await wait_running(page);
  const stored = await page.evaluate(() =>
    ["topnames.top", "topscore.top"].map((name) =>
      Array.from(zantik_page.module.FS.readFile(`/zantik/${name}`))));
  assert.deepEqual(stored[0], Array.from(fs.readFileSync(`${first.dir}/topnames.top`)));
  assert.equal(String.fromCharCode(...stored[0].slice(0, 6)), "Anne\r\n");
  assert.deepEqual(stored[1], Array.from(fs.readFileSync(`${first.dir}/topscore.top`)));
  for (const key of "  t ") await page.keyboard.press(key_name(key));
  await run_steps(page, [screen_step(second, "top_again")], 30000);
  await page.close();
});

test("the site carries the game's licence and the notices of the runtime linked in", () => {
  const licence = fs.readFileSync(`${site}/LICENSE.txt`, "utf8");
  assert.match(licence, /^MIT License\n\nCopyright 2026 the zantik developers\n/);
  const notices = fs.readFileSync(`${site}/THIRD-PARTY-NOTICES.txt`, "utf8");
  for (const part of ["The Emscripten Authors", "system/lib/libc/musl/*", "system/lib/libcxx/*",
                      "system/lib/compiler-rt/*", "License: Expat or NCSA~Mozilla"]) {
    assert.ok(notices.includes(part), `the notices leave out ${part}`);
  }
  const page = fs.readFileSync(`${site}/index.html`, "utf8");
  assert.match(page, /<link rel="license" href="LICENSE.txt">/);
});
