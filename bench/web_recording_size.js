// The size of the browser's recording of a long run: ten minutes (or
// ZANTIK_BENCH_SECONDS) of play in headless Chromium, a key about every
// half second (moves, turns, drops; SPACE and "r" to pass the game-over
// picture and restart, Enter for a name), then the run ended; the kept
// recording's size is read from the page's stored folder.
// Run by hand through bench/web_recording_size.sh.
"use strict";

const path = require("path");
const { start_browser, stop_browser, start_server, open_game } = require("../tests/web/browser.js");
const { key_event } = require("../tests/web/games.js");

const site = path.resolve(process.argv[2]);
const seconds = Number(process.env.ZANTIK_BENCH_SECONDS || 600);
const key_ms = 500;
// Moves and turns more often than drops, so that the stones fall a while.
const play_keys = "4645 6452 54 6 2r";

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function press(page, c) {
  await page.evaluate((event) => {
    window.dispatchEvent(new KeyboardEvent("keydown", { ...event, bubbles: true }));
  }, key_event(c));
}

const state = (page) => page.evaluate(() => ({
  status: zantik_page.module._web_game_status(),
  reading_line: zantik_page.module._web_reading_line(),
}));

async function main() {
  const started = await start_browser();
  if (!started.browser) throw new Error(started.reason);
  const browser = started.browser;
  const server = await start_server(site);
  const page = await open_game(browser, server, "?start-time=1000000");
  const start = Date.now();
  let keys = 0;
  let names = 0;
  // Ten minutes of play.
  while (Date.now() - start < seconds * 1000) {
    const now = await state(page);
    if (now.status >= 0) throw new Error(`the game ended by itself (status ${now.status})`);
    if (now.reading_line) {
      await press(page, "\r");
      names++;
    } else {
      await press(page, play_keys[keys % play_keys.length]);
    }
    keys++;
    await pause(key_ms);
  }
  const played = (Date.now() - start) / 1000;
  // The end: X in play, SPACE past the game-over picture, End on the top
  // ten, Enter for a name; the recording is closed with the run.
  for (let i = 0; (await state(page)).status < 0; i++) {
    if (i > 100) throw new Error("the run did not end");
    await press(page, (await state(page)).reading_line ? "\r" : "X e"[i % 3]);
    await pause(key_ms);
  }
  const recording = await page.evaluate(() => {
    const file = zantik_replay.kept_path(false);
    return { file, bytes: file ? zantik_page.module.FS.stat(file).size : 0 };
  });
  console.log(`played ${played.toFixed(0)} s: ${keys} keys, ${names} names entered`);
  console.log(`recording ${recording.file}: ${recording.bytes} bytes ` +
              `(${(recording.bytes / played * 60 / 1024).toFixed(1)} KiB a minute)`);
  await page.close();
  server.close();
  await stop_browser(started);
}

main().catch((error) => {
  console.error(`web_recording_size: ${error.message}`);
  process.exit(1);
});
