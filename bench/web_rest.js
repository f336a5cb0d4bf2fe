// The browser edition at rest: the processor time of the whole headless
// Chromium (every process of it) over 10 s, as a share of one core, while
// the game waits for SPACE on the intro and during level-1 play (no keys:
// the stones fall every 0.8 s), and the frames the page drew meanwhile:
// how many the fade into the game showed, and the times between the
// frames of play (each a stone's fall step).
// Run by hand through bench/web_rest.sh.
"use strict";

const fs = require("fs");
const path = require("path");
const { start_browser, stop_browser, start_server, open_game } = require("../tests/web/browser.js");
const { median } = require("./web_bench.js");

const site = path.resolve(process.argv[2]);
const seconds = Number(process.env.ZANTIK_BENCH_SECONDS || 10);
const ticks_per_second = 100;  // Linux's USER_HZ

// The processes of the tree under root (itself included).
function tree(root) {
  const parents = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(name), Number(fields[1]));
    } catch {
      // gone meanwhile
    }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) {
    for (const [pid, parent] of parents) if (parent === all[i]) all.push(pid);
  }
  return all;
}

// User and system ticks of every process of the tree, those ended included
// (their children's times are counted in the parent's cutime/cstime).
function ticks(root) {
  let total = 0;
  for (const pid of tree(root)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      total += Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

async function measure(browser, page, what) {
  const root = browser.process().pid;
  const frames_before = await page.evaluate(() => zantik_present.frames);
  const before = ticks(root);
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const used = (ticks(root) - before) / ticks_per_second;
  const elapsed = (Date.now() - start) / 1000;
  const frames = (await page.evaluate(() => zantik_present.frames)) - frames_before;
  console.log(`${what.padEnd(24)} ${(100 * used / elapsed).toFixed(1).padStart(5)} % of a core ` +
              `(${frames} frames in ${elapsed.toFixed(1)} s)`);
}

// The page's moments (performance.now(), ms) of the frames drawn from now.
async function note_frames(page) {
  await page.evaluate(() => {
    window.zantik_frame_ms = [];
    zantik_present.on_frame.push(() => window.zantik_frame_ms.push(performance.now()));
  });
}

async function frames_since(page) {
  return page.evaluate(() => window.zantik_frame_ms.splice(0));
}

async function main() {
  const started = await start_browser();
  if (!started.browser) throw new Error(started.reason);
  const browser = started.browser;
  const server = await start_server(site);
  const page = await open_game(browser, server, "?start-time=1000000");
  // The intro faded in, waiting for SPACE.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await measure(browser, page, "waiting for SPACE");
  await note_frames(page);
  await page.keyboard.press("Space");
  await page.keyboard.press("Space");
  // The speed measurement and the fade in, then the first stone falls.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const fade = await frames_since(page);
  await measure(browser, page, "level-1 play");
  const play = await frames_since(page);
  // The fade's frames come at the display's rate; then the fall steps.
  const fade_frames = fade.filter((ms, i) => i > 0 && ms - fade[i - 1] < 100).length + 1;
  console.log(`fade into the game       ${fade_frames} frames`);
  const steps = play.slice(1).map((ms, i) => (ms - play[i]) / 1000);
  if (steps.length > 0) {
    console.log(`fall steps               median ${median(steps).toFixed(3)} s, ` +
                `${Math.min(...steps).toFixed(3)}-${Math.max(...steps).toFixed(3)} s`);
  }
  await page.close();
  server.close();
  await stop_browser(started);
}

main().catch((error) => {
  console.error(`web_rest: ${error.message}`);
  process.exit(1);
});
