// Touch play on phone- and tablet-sized pages with touch emulation: whole
// ranked games played with taps alone and with gestures on the screen
// alone, the name typed into the page's text field; the stored files equal
// zantik-headless's for the same keys. The layout measured from the page's
// own geometry at four sizes, upright and turned, during play and during
// the name entry. The name entry taking only what is typed; GIVE UP and END
// acting on a second tap only; the second visit playing without the
// network; the web app manifest.
//
// Needs ZANTIK_SITE, ZANTIK_HEADLESS and ZANTIK_ART as web.test.js.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const { browser_for_tests, start_server, isolation_headers, open_game, wait_running } =
  require("./browser.js");
const { game_folder, play_headless } = require("./headless.js");
const { key_event, ranked_game_keys, five_block_seed } = require("./games.js");

const site = process.env.ZANTIK_SITE;
const headless = process.env.ZANTIK_HEADLESS;
const art = process.env.ZANTIK_ART;
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
// The sizes the layout is made for: two phones upright, one turned, a tablet.
const sizes = [
  { what: "small phone upright", width: 360, height: 640 },
  { what: "phone upright", width: 390, height: 844 },
  { what: "phone turned", width: 844, height: 390 },
  { what: "tablet upright", width: 820, height: 1180 },
];
const least_target = 48;
const least_spacing = 8;
const seed_time = five_block_seed() + 7 * 65536;

const browser = browser_for_tests({ ZANTIK_SITE: site, ZANTIK_HEADLESS: headless, ZANTIK_ART: art });
const folders = [];
after(() => {
  for (const dir of folders) fs.rmSync(dir, { recursive: true, force: true });
});

function headless_files(script) {
  const dir = game_folder(art);
  folders.push(dir);
  const run = play_headless(headless, dir, script, seed_time);
  assert.equal(run.status, 0, run.stderr);
  return ["topnames.top", "topscore.top"].map((file) => Array.from(fs.readFileSync(`${dir}/${file}`)));
}

function page_files(page) {
  return page.evaluate(() => ["topnames.top", "topscore.top"].map((file) =>
    Array.from(zantik_page.module.FS.readFile(`/zantik/${file}`))));
}

function viewport_of(size) {
  return { ...phone, width: size.width, height: size.height, isLandscape: size.width > size.height };
}

// A page as a phone opens it; the bytes the touch play sends to the game
// are recorded in zantik_sent, the vibrations in zantik_vibrations.
async function open_phone(server, query = "", viewport = phone) {
  const page = await browser.chromium.browser.newPage();
  await page.emulate({ viewport, userAgent: await browser.chromium.browser.userAgent() });
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning") page.errors.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    window.zantik_vibrations = [];
    navigator.vibrate = (ms) => window.zantik_vibrations.push(ms) >= 0;
    // The screen's wake lock, as zantik_wake_lock records it.
    window.zantik_wake_lock = [];
    const lock = new EventTarget();
    lock.release = async () => {
      window.zantik_wake_lock.push("released");
      lock.dispatchEvent(new Event("release"));
    };
    Object.defineProperty(navigator, "wakeLock", { value: {
      request: async (type) => {
        window.zantik_wake_lock.push(type);
        return lock;
      },
    } });
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  await wait_running(page);
  await page.evaluate(() => {
    window.zantik_sent = "";
    // emscripten puts the export in place of its first caller's wrapper:
    // whatever is put there is what the wrapper calls.
    let text_key = zantik_page.module._web_text_key;
    Object.defineProperty(zantik_page.module, "_web_text_key", {
      get: () => (code) => {
        window.zantik_sent += String.fromCharCode(code);
        return text_key(code);
      },
      set: (value) => {
        text_key = value;
      },
    });
  });
  return page;
}

async function keys_read(page, what) {
  assert.ok(await page.evaluate(() => zantik_test.keys_read(30000)), `the keys of ${what} not read`);
}

// Taps the buttons of keys, one after the other, then waits until the game
// has read them all. The keys of the first stone are in the queue before
// the stone appears (while the speed is measured), so no fall step comes
// between them, as in the headless run; a wait after each tap would race
// the fall on a busy machine. "t" is GIVE UP, tapped twice.
async function tap_keys(page, keys) {
  for (const key of keys) {
    const button = `button[data-key="${key}"]`;
    await page.tap(button);
    if (key === "t") await page.tap(button);
  }
  await keys_read(page, keys);
}

// Types keys on the keyboard as tap_keys taps them.
async function type_keys_at_once(page, keys) {
  await page.evaluate((events) => {
    for (const event of events) window.dispatchEvent(new KeyboardEvent("keydown", { ...event, bubbles: true }));
  }, Array.from(keys, key_event));
  await keys_read(page, keys);
}

async function wait_name_entry(page) {
  await page.waitForFunction(() => !document.getElementById("name-form").hidden,
                             { timeout: 30000, polling: 50 });
}

async function wait_saved(page) {
  await page.waitForFunction(() => zantik_storage.saves > 0 && zantik_storage.state === "free",
                             { timeout: 30000, polling: 100 });
}

async function wait_ended(page) {
  await page.waitForFunction(() => zantik_page.module._web_game_status() === 0,
                             { timeout: 30000, polling: 100 });
}

// Taps END twice (the top ten's End, or the end during play).
async function end_by_button(page) {
  await page.tap('button[aria-label="end"]');
  await page.tap('button[aria-label="end"]');
  await wait_ended(page);
}

test("a ranked game played with taps on a phone, the name typed into the field, stores " +
     "zantik-headless's files", { timeout: 180000 }, async (t) => {
  if (browser.skipped(t)) return;
  const name = "Tapper";
  const expected = headless_files(`${ranked_game_keys.join("")}${name}<enter>e`);
  const server = await start_server(site);
  try {
    // With a mouse, no buttons but the settings' gear.
    const page = await open_game(browser.chromium.browser, server, `?start-time=${seed_time}`);
    assert.equal(await page.evaluate(() => document.body.classList.contains("touch")), false);
    assert.equal(await page.$$eval("button", (all) => all.filter(
      (b) => b.offsetParent && b.id !== "settings-button").length), 0);
    await page.close();
    const phone_page = await open_phone(server, `?start-time=${seed_time}`);
    assert.equal(await phone_page.evaluate(() => document.body.classList.contains("touch")), true);
    assert.equal(await phone_page.evaluate(() => document.getElementById("name-form").hidden), true);
    await tap_keys(phone_page, ranked_game_keys[0]);
    // A single tap on GIVE UP and on END sends nothing: the game goes on.
    const sent = await phone_page.evaluate(() => zantik_sent);
    await phone_page.tap('button[aria-label="give up"]');
    await phone_page.tap('button[aria-label="end"]');
    assert.equal(await phone_page.evaluate(() => zantik_sent), sent);
    await phone_page.waitForFunction(() => document.querySelectorAll("button.armed").length === 0,
                                     { timeout: 30000, polling: 100 });
    for (const keys of ranked_game_keys.slice(1)) await tap_keys(phone_page, keys);
    assert.equal(await phone_page.evaluate(() => zantik_sent), ranked_game_keys.join(""));
    // The name entry: the field is offered; a tap on it, the name, Enter.
    await wait_name_entry(phone_page);
    await phone_page.tap("#name-field");
    await phone_page.keyboard.type(name);
    await phone_page.keyboard.press("Enter");
    await wait_saved(phone_page);
    // The top ten's End, by its button.
    await end_by_button(phone_page);
    assert.deepEqual(await page_files(phone_page), expected);
    assert.deepEqual(await phone_page.evaluate(() => zantik_vibrations), []);
    assert.deepEqual(phone_page.errors, []);
    await phone_page.close();
  } finally {
    server.close();
  }
});

// Touches on the canvas through the protocol, each with its own time, so
// that a flick is as fast as meant however busy the machine is.
async function touch_stroke(page, points, step_ms) {
  const session = await page.createCDPSession();
  const at = Date.now() / 1000;
  for (let i = 0; i < points.length; i++) {
    const type = i === 0 ? "touchStart" : i === points.length - 1 ? "touchEnd" : "touchMove";
    await session.send("Input.dispatchTouchEvent", {
      type, timestamp: at + i * step_ms / 1000,
      touchPoints: type === "touchEnd" ? [] : [{ x: points[i][0], y: points[i][1] }],
    });
  }
  await session.detach();
}

// The gestures of keys on the screen: a run of "4" or "6" one drag of as
// many steps, "2" a flick down, "5" a tap. Then waits until they are read.
async function gesture_keys(page, keys) {
  const screen = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 3, width: r.width };
  });
  const step = Math.max(16, screen.width * 10 / 320) + 1;
  for (let i = 0; i < keys.length;) {
    let run = 1;
    while ((keys[i] === "4" || keys[i] === "6") && keys[i + run] === keys[i]) run++;
    const { x, y } = screen;
    if (keys[i] === "4" || keys[i] === "6") {
      const way = keys[i] === "4" ? -1 : 1;
      const points = [[x, y]];
      for (let s = 1; s <= run; s++) points.push([x + way * s * step, y + 2]);
      points.push(points[points.length - 1]);
      await touch_stroke(page, points, 30);
    } else if (keys[i] === "2") {
      await touch_stroke(page, [[x, y], [x, y + 30], [x + 2, y + 80], [x + 2, y + 80]], 16);
    } else if (keys[i] === "5") {
      await touch_stroke(page, [[x, y], [x, y]], 50);
    } else {
      throw new Error(`no gesture for ${keys[i]}`);
    }
    i += run;
  }
  await keys_read(page, keys);
}

test("a ranked game played with gestures on the screen stores zantik-headless's files, " +
     "each bell vibrating", { timeout: 180000 }, async (t) => {
  if (browser.skipped(t)) return;
  // The waits for SPACE, BEEP, the pause and GIVE UP are buttons; every
  // move, turn and drop a gesture.
  const plays = [["  b", "button"], ["544442442", "gestures"], ["p", "button"], ["p", "button"],
                 ["266266662", "gestures"], ["t", "button"], [" ", "button"]];
  const name = "Swiper";
  const keys = plays.map(([k]) => k).join("");
  const expected = headless_files(`${keys}${name}<enter>e`);
  const server = await start_server(site);
  try {
    const page = await open_phone(server, `?start-time=${seed_time}`);
    for (const [part, how] of plays) {
      if (how === "button") await tap_keys(page, part);
      else await gesture_keys(page, part);
    }
    assert.equal(await page.evaluate(() => zantik_sent), keys);
    await wait_name_entry(page);
    await page.tap("#name-field");
    await page.keyboard.type(name);
    await page.keyboard.press("Enter");
    await wait_saved(page);
    // Two full lines with BEEP on: two bells, each a vibration.
    const bells = await page.evaluate(() => zantik_page.module._web_bells());
    assert.equal(bells, 2);
    await page.waitForFunction((n) => zantik_vibrations.length === n, { timeout: 30000 }, bells);
    await end_by_button(page);
    assert.deepEqual(await page_files(page), expected);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    server.close();
  }
});

test("during the name entry the buttons and gestures send nothing and the field shows the name " +
     "as the game stores it", { timeout: 180000 }, async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  try {
    const page = await open_phone(server, `?start-time=${seed_time}`);
    const drop = await page.$eval('button[data-key="2"]', (b) => {
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    for (const keys of ranked_game_keys) await tap_keys(page, keys);
    await wait_name_entry(page);
    assert.equal(await page.evaluate(() => document.querySelectorAll("button").length), 
                 await page.evaluate(() => document.querySelectorAll("button[hidden], [hidden] button").length));
    const sent = await page.evaluate(() => zantik_sent);
    await page.tap("#name-field");
    // Each step: what is typed, then what the field shows (the game takes
    // an accented letter as its plain one).
    const steps = [
      ["Ren", "Ren"],
      ["tap ▼", "Ren"],
      ["ée", "Renee"],
      ["tap the screen", "Renee"],
      ["Backspace", "Rene"],
      ["press ▼", "Rene"],
      ["Backspace", "Ren"],
      ["é", "Rene"],
      ["✓", "Rene"],
    ];
    for (const [typed, shown] of steps) {
      if (typed === "tap ▼") {
        await page.touchscreen.tap(drop.x, drop.y);
      } else if (typed === "press ▼") {
        // A press on the hidden button itself, as one begun before the entry.
        await page.$eval('button[data-key="2"]', (b) => b.dispatchEvent(
          new PointerEvent("pointerdown", { bubbles: true, pointerType: "touch" })));
      } else if (typed === "tap the screen") {
        const box = await page.$eval("#screen", (s) => {
          const r = s.getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
        });
        await page.touchscreen.tap(box.x, box.y);
      } else if (typed === "Backspace") {
        await page.keyboard.press("Backspace");
      } else {
        await page.keyboard.type(typed);
      }
      assert.equal(await page.$eval("#name-field", (f) => f.value), shown, `after ${typed}`);
      await keys_read(page, typed);
    }
    await page.keyboard.press("Enter");
    await wait_saved(page);
    assert.equal(await page.evaluate(() => zantik_sent).then((all) => all.slice(sent.length)),
                 "Reneee");
    await end_by_button(page);
    assert.deepEqual(await page_files(page), headless_files(`${ranked_game_keys.join("")}Rene<enter>e`));
    await page.close();
  } finally {
    server.close();
  }
});

test("END during play ends the game on its second tap only, unranked; the screen kept " +
     "awake until then; FULL SCREEN", { timeout: 120000 },
     async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  try {
    const page = await open_phone(server, `?start-time=${seed_time}`);
    // While the game runs the screen is kept awake; FULL SCREEN fills the
    // screen with the page.
    assert.deepEqual(await page.evaluate(() => zantik_wake_lock), ["screen"]);
    await page.tap("#full-screen");
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement,
                               { timeout: 30000, polling: 100 });
    await tap_keys(page, "  44");
    await page.tap('button[aria-label="end"]');
    assert.equal(await page.$eval('button[aria-label="end"]', (b) => b.textContent), "SURE?");
    await tap_keys(page, "66");
    assert.equal(await page.evaluate(() => zantik_page.module._web_game_status()), -1);
    await page.tap('button[aria-label="end"]');
    await wait_ended(page);
    assert.equal(await page.evaluate(() => zantik_sent), "  4466Xe");
    await page.waitForFunction(() => zantik_wake_lock.join() === "screen,released",
                               { timeout: 30000, polling: 100 });
    assert.equal(await page.evaluate(() => zantik_page.module.FS.analyzePath("/zantik/topnames.top").exists),
                 false);
    await page.close();
  } finally {
    server.close();
  }
});

// The page's geometry: the screen, the name field, and every target shown
// (the buttons and the recordings' links).
function geometry() {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, name: element.textContent };
  };
  const shown = (element) => element.getClientRects().length > 0 &&
    getComputedStyle(element).visibility !== "hidden";
  const form = document.getElementById("name-form");
  return { screen: box(document.getElementById("screen")),
           page: { width: window.innerWidth, height: window.innerHeight },
           field: form.hidden ? null : box(document.getElementById("name-field")),
           targets: Array.from(document.querySelectorAll("button, a, input"), (e) => e)
             .filter(shown).map(box) };
}

// Every target at least least_target square, least_spacing from the next,
// inside the page and off the screen; the screen whole inside the page and
// as large as it can be: upright the page's width, turned most of its height.
async function check_layout(page, what, naming) {
  const g = await page.evaluate(geometry);
  const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= g.page.width + 0.01 &&
    b.bottom <= g.page.height + 0.01;
  const apart = (a, b) => Math.max(b.left - a.right, a.left - b.right, b.top - a.bottom,
                                   a.top - b.bottom);
  assert.ok(inside(g.screen), `${what}: the screen cut off ${JSON.stringify(g)}`);
  if (naming) {
    assert.ok(g.field, `${what}: no name field`);
    assert.deepEqual(g.targets.map((b) => b.name), [""], `${what}: more than the field to tap`);
  } else {
    assert.equal(g.field, null, `${what}: a name field`);
    assert.ok(g.targets.length >= 12, `${what}: ${g.targets.length} targets`);
    const upright = g.page.height > g.page.width;
    if (upright) assert.ok(g.screen.right - g.screen.left >= g.page.width - 0.5, `${what}: a narrow screen`);
    else assert.ok(g.screen.bottom - g.screen.top >= 0.9 * g.page.height, `${what}: a low screen`);
  }
  for (const b of g.targets) {
    const name = `${what}: "${b.name}" ${JSON.stringify(b)}`;
    assert.ok(inside(b), `${name} outside the page`);
    assert.ok(apart(b, g.screen) >= 0, `${name} over the screen`);
    assert.ok(b.right - b.left >= least_target && b.bottom - b.top >= least_target, `${name} small`);
    for (const other of g.targets) {
      if (other !== b) {
        assert.ok(apart(b, other) >= least_spacing, `${name} close to "${other.name}" ${JSON.stringify(other)}`);
      }
    }
  }
  return g;
}

// The play pads at the bottom of the page, where the thumbs rest, the
// options and commands above them.
async function check_thumbs(page, what) {
  const rows = await page.evaluate(() => Object.fromEntries(
    ["touch-options", "touch-ending", "touch-left", "touch-right"].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [id, { top: r.top, bottom: r.bottom }];
    })));
  const height = await page.evaluate(() => window.innerHeight);
  for (const pad of ["touch-left", "touch-right"]) {
    assert.ok(rows[pad].top >= height * 0.5 && rows[pad].bottom >= height - 3 * least_spacing,
              `${what}: ${pad} not at the bottom ${JSON.stringify(rows[pad])}`);
    for (const group of ["touch-options", "touch-ending"]) {
      assert.ok(rows[group].bottom < rows[pad].top, `${what}: ${group} not above ${pad}`);
    }
  }
}

async function screenshot(page, name) {
  if (process.env.ZANTIK_PHONE_SHOTS) {
    await page.screenshot({ path: `${process.env.ZANTIK_PHONE_SHOTS}/${name}.png` });
  }
}

test("the touch buttons lie beside or below the screen, upright and turned", { timeout: 180000 },
     async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  try {
    const page = await open_phone(server, `?start-time=${seed_time}`);
    const shots = { "phone upright": "browser-phone-upright", "phone turned": "browser-phone-turned",
                    "tablet upright": "browser-tablet" };
    // The shots show the icon made and a game paused with its first stones.
    if (process.env.ZANTIK_PHONE_SHOTS) {
      await page.waitForFunction(() => zantik_favicon.done, { timeout: 30000 });
    }
    await tap_keys(page, ranked_game_keys[0]);
    for (const size of sizes) {
      await page.emulate({ viewport: viewport_of(size), userAgent: await browser.chromium.browser.userAgent() });
      await check_layout(page, size.what, false);
      await check_thumbs(page, size.what);
      if (shots[size.what]) await screenshot(page, shots[size.what]);
    }
    // The name entry, at each size and with a phone's keyboard over the
    // lower part of the page (the page shortened).
    for (const keys of ranked_game_keys.slice(1)) await tap_keys(page, keys);
    await wait_name_entry(page);
    for (const size of sizes) {
      for (const keyboard of [0, 0.45]) {
        const height = Math.round(size.height * (1 - keyboard));
        await page.emulate({ viewport: { ...viewport_of(size), height },
                             userAgent: await browser.chromium.browser.userAgent() });
        const g = await check_layout(page, `${size.what}, name entry, keyboard ${keyboard}`, true);
        assert.ok(g.field.top >= g.screen.bottom, `${size.what}: the field over the screen`);
      }
    }
    await page.close();
  } finally {
    server.close();
  }
});

// The first visit on a host with or without the isolation headers, a
// ranked game; then the server gone, a second visit.
async function visit_offline(expected, headers) {
  const server = await start_server(site, headers);
  const address = `http://127.0.0.1:${server.address().port}/?start-time=${seed_time}`;
  let closed = false;
  try {
    const page = await open_phone(server, `?start-time=${seed_time}`);
    for (const keys of ranked_game_keys) await type_keys_at_once(page, keys);
    await wait_name_entry(page);
    await page.tap("#name-field");
    await page.keyboard.type("Offline");
    await page.keyboard.press("Enter");
    await wait_saved(page);
    // Every file the page loaded is kept (the manifest's icons, which the
    // browser may have asked for before the worker took the page, only
    // once asked for again).
    const loaded = await page.evaluate(() => performance.getEntriesByType("resource")
      .map((entry) => entry.name)
      .filter((name) => name.startsWith(location.origin) && !name.endsWith(".png")));
    await page.waitForFunction(async (names) => {
      const cache = await caches.open("zantik-site");
      const kept = new Set((await cache.keys()).map((request) => request.url));
      return names.every((name) => kept.has(name)) && kept.has(`${location.origin}/`);
    }, { timeout: 30000, polling: 200 }, loaded);
    await page.close();
    server.close();
    server.closeAllConnections();
    closed = true;
    const again = await browser.chromium.browser.newPage();
    await again.emulate({ viewport: phone, userAgent: await browser.chromium.browser.userAgent() });
    await again.goto(address);
    await wait_running(again);
    assert.equal(await again.evaluate(() => window.crossOriginIsolated), true);
    assert.deepEqual(await page_files(again), expected);
    // It plays: the intro's SPACE is read.
    await tap_keys(again, " ");
    await again.close();
  } finally {
    if (!closed) server.close();
  }
}

test("a second visit plays with the network off, the stored top ten intact", { timeout: 180000 },
     async (t) => {
  if (browser.skipped(t)) return;
  const expected = headless_files(`${ranked_game_keys.join("")}Offline<enter>e`);
  await visit_offline(expected, {});
  await visit_offline(expected, isolation_headers);
});

test("the web app manifest names the game, its icons and a standalone display", { timeout: 60000 },
     async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  try {
    const page = await open_phone(server);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const text = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of text.icons) {
        const image = new Image();
        image.src = new URL(icon.src, link.href).href;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = image.naturalWidth;
        canvas.height = image.naturalHeight;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const half = canvas.width / 2;
        icons.push({ sizes: icon.sizes, width: image.naturalWidth, height: image.naturalHeight,
                     corner: Array.from(context.getImageData(0, 0, 1, 1).data),
                     middle: Array.from(context.getImageData(half, half, 1, 1).data) });
      }
      return { ...text, icons };
    });
    assert.equal(manifest.name, "zantik");
    assert.equal(manifest.display, "standalone");
    assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
    assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.width, i.height]),
                     [["192x192", 192, 192], ["512x512", 512, 512]]);
    for (const icon of manifest.icons) {
      assert.equal(icon.corner[3], 0, "the icon's corner not see-through");
      assert.equal(icon.middle[3], 255, "the emblem not in the icon's middle");
    }
    await page.close();
  } finally {
    server.close();
  }
});
