// The page's answer to a key in headless Chromium, beside a bare page that
// draws a 320 x 200 picture on every key: from the key event (its
// timeStamp) to the canvas's first and last change of the answer (the
// last frame that changes the bottom rows, where the NEXT and BEEP lights
// are, before 40 ms without one). Keys n and b in turn during level-1
// play, the two pages interleaved. Run by hand through bench/web_keys.sh.
"use strict";

const path = require("path");
const { start_browser, stop_browser, start_server, open_game } = require("../tests/web/browser.js");
const { percentile } = require("./web_bench.js");

const site = path.resolve(process.argv[2]);
const presses = Number(process.env.ZANTIK_BENCH_PRESSES || 100);

// Each page notes its key events and the moments its canvas changed in the
// bottom rows: window.bench = { keys: [ms], frames: [ms] }.
const watch_game = () => {
  window.bench = { keys: [], frames: [] };
  window.addEventListener("keydown", (event) => window.bench.keys.push(event.timeStamp), true);
  let last = -1;
  zantik_present.on_frame.push((data) => {
    let sum = 0;
    for (let i = 170 * 320 * 4; i < data.length; i += 4) sum = (sum * 31 + data[i] + data[i + 1]) | 0;
    if (sum !== last) window.bench.frames.push(performance.now());
    last = sum;
  });
};

const bare_page = `<!doctype html><canvas id="c" width="320" height="200"></canvas><script>
  const context = document.getElementById("c").getContext("2d", { alpha: false });
  const image = context.createImageData(320, 200);
  const pixels = new Uint32Array(image.data.buffer);
  window.bench = { keys: [], frames: [] };
  let shade = 0;
  window.addEventListener("keydown", (event) => {
    window.bench.keys.push(event.timeStamp);
    shade = (shade + 40) & 255;
    for (let y = 180; y < 200; y++)
      for (let x = 0; x < 40; x++) pixels[y * 320 + x] = 0xff000000 | shade;
    context.putImageData(image, 0, 0);
    window.bench.frames.push(performance.now());
  });
</script>`;

// Key -> first and last change of its answer, in ms, from a page's notes.
function answers(bench) {
  const found = [];
  for (const key of bench.keys) {
    const after = bench.frames.filter((ms) => ms >= key && ms < key + 200);
    if (after.length === 0) continue;
    let last = after[0];
    for (const ms of after.slice(1)) {
      if (ms - last > 40) break;
      last = ms;
    }
    found.push({ first: after[0] - key, whole: last - key });
  }
  return found;
}

async function main() {
  const started = await start_browser();
  if (!started.browser) throw new Error(started.reason);
  const browser = started.browser;
  const server = await start_server(site);
  const game = await open_game(browser, server, "?start-time=1000000");
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await game.keyboard.press("Space");
  await game.keyboard.press("Space");
  await new Promise((resolve) => setTimeout(resolve, 3500));  // into level-1 play
  await game.evaluate(watch_game);
  const bare = await browser.newPage();
  await bare.setContent(bare_page);
  for (let i = 0; i < presses; i++) {
    const key = i % 2 === 0 ? "n" : "b";
    for (const page of i % 4 < 2 ? [game, bare] : [bare, game]) {
      await page.bringToFront();
      await page.keyboard.press(key);
      await new Promise((resolve) => setTimeout(resolve, 60 + Math.random() * 40));
    }
  }
  console.log(`key event -> canvas, ${presses} keys each (load: ${require("os").loadavg()[0].toFixed(2)})`);
  console.log("page       keys  first p50  first p99  whole p50  whole p99");
  const figures = {};
  for (const [name, page] of [["bare", bare], ["zantik", game]]) {
    const found = answers(await page.evaluate(() => window.bench));
    const first = found.map((a) => a.first);
    const whole = found.map((a) => a.whole);
    figures[name] = percentile(whole, 50);
    console.log(`${name.padEnd(10)} ${String(found.length).padStart(4)} ` +
                [percentile(first, 50), percentile(first, 99), percentile(whole, 50),
                 percentile(whole, 99)].map((v) => v.toFixed(2).padStart(10)).join(" "));
  }
  console.log(`whole answer p50, zantik / bare: ${(figures.zantik / figures.bare).toFixed(2)} ` +
              "(target at most 2)");
  await bare.close();
  await game.close();
  server.close();
  await stop_browser(started);
}

main().catch((error) => {
  console.error(`web_keys: ${error.message}`);
  process.exit(1);
});
