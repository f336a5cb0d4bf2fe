// Headless Chromium for the page's tests: Debian's chromium driven by
// puppeteer-core, a fresh profile each time, the site served by the plain
// static server (no isolation headers: the site's service worker adds them).
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../scripts/serve_site.js");
const { key_event } = require("./games.js");

const chromium_paths = ["/usr/bin/chromium", "/usr/bin/chromium-browser"];

function chromium_path() {
  if (process.env.ZANTIK_CHROMIUM) return process.env.ZANTIK_CHROMIUM;
  return chromium_paths.find((candidate) => fs.existsSync(candidate));
}

// The browser, or a reason why there is none.
async function start_browser() {
  const executable = chromium_path();
  if (!executable) return { reason: "no Chromium found (install Debian's chromium)" };
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zantik-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", `--user-data-dir=${profile}`];
  // Chromium's sandbox cannot run as root; elsewhere it stays on.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  if (process.env.ZANTIK_CHROMIUM_FLAGS) args.push(...process.env.ZANTIK_CHROMIUM_FLAGS.split(" "));
  try {
    const browser = await puppeteer.launch({ executablePath: executable, headless: true, args,
                                             timeout: 60000 });
    return { browser, profile };
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    return { reason: `Chromium cannot start: ${error.message.split("\n")[0]}` };
  }
}

// Closes a browser of start_browser and removes its profile.
async function stop_browser(started) {
  await started.browser.close();
  fs.rmSync(started.profile, { recursive: true, force: true });
}

// The browser of a test file, started before its tests and closed after
// them; needed: the environment's paths it needs ({NAME: value}), each
// checked. skipped(t) skips a test, saying why, where Chromium cannot start.
function browser_for_tests(needed) {
  const { before, after } = require("node:test");
  const shared = { chromium: null, reason: null };
  before(async () => {
    for (const [name, value] of Object.entries(needed)) {
      if (!value || !fs.existsSync(value)) throw new Error(`${name} is not set to an existing path`);
    }
    const started = await start_browser();
    if (started.browser) shared.chromium = started;
    else shared.reason = started.reason;
  });
  after(async () => {
    if (shared.chromium) await stop_browser(shared.chromium);
  });
  shared.skipped = (t) => {
    if (shared.chromium) return false;
    t.skip(`skipped: ${shared.reason}`);
    return true;
  };
  return shared;
}

// A server of the site on a port of its own: each test's page has its own
// origin, and so its own storage and service worker. headers: sent with
// every file, as a host that isolates the site itself.
function start_server(site, headers = {}) {
  return new Promise((resolve) => {
    const server = serve(path.resolve(site), 0, () => resolve(server), headers);
  });
}

const isolation_headers = { "Cross-Origin-Opener-Policy": "same-origin",
                            "Cross-Origin-Embedder-Policy": "require-corp" };

// Opens the page and waits until the game runs in it (after the service
// worker's reload on the first visit). A page in a window of its own is
// shown beside the others (a tab behind another is hidden).
async function open_game(browser, server, query = "", own_window = false) {
  const page = await browser.newPage(own_window ? { type: "window" } : {});
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning")
      page.errors.push(message.text());
  });
  await page.setViewport({ width: 960, height: 720 });
  const address = `http://127.0.0.1:${server.address().port}/${query}`;
  page.first_headers = (await page.goto(address)).headers();
  await wait_running(page);
  return page;
}

async function wait_running(page) {
  try {
    await page.waitForFunction(
      () => typeof zantik_page !== "undefined" && zantik_page.running && zantik_present.frames > 0,
      { timeout: 60000, polling: 100 });
  } catch (error) {
    const status = await page.evaluate(() => document.getElementById("status").textContent)
      .catch(() => "?");
    throw new Error(`the game did not start in the page (status "${status}"; ` +
                    `messages ${JSON.stringify(page.errors)})`);
  }
  await page.evaluate(install_helpers);
}

// In the page: compares each presented frame with expected screens.
function install_helpers() {
  const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const first_difference = (got, want) => {
    for (let i = 0; i < want.length; i++) {
      if (got[i] !== want[i]) {
        const pixel = i >> 2;
        return { x: pixel % 320, y: Math.floor(pixel / 320),
                 got: Array.from(got.subarray(pixel * 4, pixel * 4 + 4)),
                 want: Array.from(want.subarray(pixel * 4, pixel * 4 + 4)) };
      }
    }
    return null;
  };
  const canvas_pixels = () => {
    const canvas = document.getElementById("screen");
    return canvas.getContext("2d").getImageData(0, 0, 320, 200).data;
  };
  window.zantik_test = {
    watching: false,  // a run_steps waits for its screens
    // steps: [{name, screen (base64 RGBA), key: {key, code}}]: waits for
    // each screen in turn on the canvas; on a match sends the step's key
    // at once. Resolves with the time of each match.
    run_steps(steps, deadline_ms) {
      const wanted = steps.map((step) => ({ ...step, screen: decode(step.screen) }));
      return new Promise((resolve) => {
        const matched = [];
        let last = null;
        const check = () => {
          const step = wanted[matched.length];
          const pixels = canvas_pixels();
          last = first_difference(pixels, step.screen);
          if (last !== null) return false;
          matched.push({ name: step.name, at: performance.now() });
          if (step.key) {
            window.dispatchEvent(new KeyboardEvent("keydown", { ...step.key, bubbles: true }));
          }
          return matched.length === wanted.length;
        };
        const finish = (result) => {
          window.zantik_test.watching = false;
          zantik_present.on_frame.splice(zantik_present.on_frame.indexOf(on_frame), 1);
          clearTimeout(timer);
          resolve(result);
        };
        const on_frame = () => {
          if (check()) finish({ matched });
        };
        const timer = setTimeout(() => finish({ matched, difference: last }), deadline_ms);
        zantik_present.on_frame.push(on_frame);
        window.zantik_test.watching = true;
        if (check()) finish({ matched });
      });
    },

    // The times of the frames whose well area (x 92..191, y 12..187)
    // differs from the frame before, over duration_ms.
    well_changes(duration_ms) {
      return new Promise((resolve) => {
        const times = [];
        let previous = null;
        const on_frame = (data) => {
          const well = new Uint32Array(100 * 176);
          const words = new Uint32Array(data.buffer);
          for (let y = 12; y <= 187; y++)
            well.set(words.subarray(y * 320 + 92, y * 320 + 192), (y - 12) * 100);
          if (previous !== null && well.some((value, i) => value !== previous[i]))
            times.push(performance.now());
          previous = well;
        };
        zantik_present.on_frame.push(on_frame);
        setTimeout(() => {
          zantik_present.on_frame.splice(zantik_present.on_frame.indexOf(on_frame), 1);
          resolve(times);
        }, duration_ms);
      });
    },

    // Resolves once the game has read every key typed so far.
    keys_read(deadline_ms) {
      return new Promise((resolve) => {
        const start = performance.now();
        const poll = () => {
          if (zantik_page.module._web_keys_held() === 0) resolve(true);
          else if (performance.now() - start > deadline_ms) resolve(false);
          else setTimeout(poll, 5);
        };
        poll();
      });
    },
  };
}

// Types each key (a character, as games.js's key_event gives it) once the
// game has read the one before; throws for a key not read within 30 s.
async function type_keys(page, keys) {
  for (const key of keys) {
    await page.evaluate((event) => {
      window.dispatchEvent(new KeyboardEvent("keydown", { ...event, bubbles: true }));
    }, key_event(key));
    if (!(await page.evaluate(() => zantik_test.keys_read(30000))))
      throw new Error(`key ${JSON.stringify(key)} not read`);
  }
}

function base64(rgba) {
  return Buffer.from(rgba).toString("base64");
}

// How many rounds of a test file run at once in its browser, each on an
// origin (and where it needs one, a browser context) of its own: half
// the jobs the run gives the browser tests (ZANTIK_JOBS, else the
// cores), at least 1, at most 4, as the other test files run beside.
function rounds_at_once() {
  const jobs = Number(process.env.ZANTIK_JOBS) || os.availableParallelism();
  return Math.max(1, Math.min(4, Math.floor(jobs / 2)));
}

// A queue that runs the tasks given to it (async functions) at most
// rounds_at_once() at a time: run(task) is task's promise.
function round_queue() {
  const limit = rounds_at_once();
  const waiting = [];
  let running = 0;
  const next = () => {
    while (running < limit && waiting.length > 0) {
      const { task, resolve, reject } = waiting.shift();
      running++;
      Promise.resolve().then(task).then(resolve, reject).finally(() => {
        running--;
        next();
      });
    }
  };
  return {
    run(task) {
      return new Promise((resolve, reject) => {
        waiting.push({ task, resolve, reject });
        next();
      });
    },
  };
}

module.exports = { start_browser, stop_browser, browser_for_tests, start_server, isolation_headers, open_game, wait_running,
                   type_keys, base64, round_queue };
