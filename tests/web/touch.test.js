// Touch play on a phone-sized page with touch emulation: a whole ranked
// game played with taps alone, the name typed into the page's text field;
// the stored files equal zantik-headless's for the same keys. Upright and
// turned, the buttons lie outside the screen and inside the page.
//
// Needs ZANTIK_SITE, ZANTIK_HEADLESS and ZANTIK_ART as web.test.js.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const { browser_for_tests, start_server, open_game, wait_running } = require("./browser.js");
const { game_folder, play_headless } = require("./headless.js");
const { ranked_game_keys, five_block_seed } = require("./games.js");

const site = process.env.ZANTIK_SITE;
const headless = process.env.ZANTIK_HEADLESS;
const art = process.env.ZANTIK_ART;
const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

const browser = browser_for_tests({ ZANTIK_SITE: site, ZANTIK_HEADLESS: headless, ZANTIK_ART: art });
const folders = [];
after(() => {
  for (const dir of folders) fs.rmSync(dir, { recursive: true, force: true });
});

// Taps the buttons of keys, one after the other, then waits until the game
// has read them all. The keys of the first stone are in the queue before
// the stone appears (while the speed is measured), so no fall step comes
// between them, as in the headless run; a wait after each tap would race
// the fall on a busy machine.
async function tap_keys(page, keys) {
  for (const key of keys) await page.tap(`button[data-key="${key}"]`);
  assert.ok(await page.evaluate(() => zantik_test.keys_read(30000)), `the taps of ${keys} not read`);
}

test("a ranked game played with taps on a phone, the name typed into the field, stores " +
     "zantik-headless's files", { timeout: 180000 }, async (t) => {
  if (browser.skipped(t)) return;
  const seed_time = five_block_seed() + 7 * 65536;
  const name = "Tapper";
  const dir = game_folder(art);
  folders.push(dir);
  const run = play_headless(headless, dir, `${ranked_game_keys.join("")}${name}<enter>e`, seed_time);
  assert.equal(run.status, 0, run.stderr);

  const server = await start_server(site);
  try {
    // With a mouse, no buttons.
    const page = await open_game(browser.chromium.browser, server, `?start-time=${seed_time}`);
    assert.equal(await page.evaluate(() => document.body.classList.contains("touch")), false);
    await page.close();
    // As a phone opens it.
    const phone_page = await browser.chromium.browser.newPage();
    await phone_page.emulate({ viewport: phone, userAgent: await browser.chromium.browser.userAgent() });
    phone_page.errors = [];
    phone_page.on("console", (message) => {
      if (message.type() === "error" || message.type() === "warning")
        phone_page.errors.push(message.text());
    });
    await phone_page.goto(`http://127.0.0.1:${server.address().port}/?start-time=${seed_time}`);
    await wait_running(phone_page);
    assert.equal(await phone_page.evaluate(() => document.body.classList.contains("touch")), true);
    assert.equal(await phone_page.evaluate(() => document.getElementById("name-form").hidden), true);
    for (const keys of ranked_game_keys) await tap_keys(phone_page, keys);
    // The name entry: the field is offered; a tap on it, the name, Enter.
    await phone_page.waitForFunction(() => !document.getElementById("name-form").hidden,
                                     { timeout: 30000, polling: 50 });
    await phone_page.tap("#name-field");
    await phone_page.keyboard.type(name);
    await phone_page.keyboard.press("Enter");
    await phone_page.waitForFunction(() => zantik_storage.saves > 0 &&
                                           zantik_storage.state === "free",
                                     { timeout: 30000, polling: 100 });
    // The top ten's End, by its button.
    await phone_page.tap('button[data-key="e"]');
    await phone_page.waitForFunction(() => zantik_page.module._web_game_status() === 0,
                                     { timeout: 30000, polling: 100 });
    const stored = await phone_page.evaluate(() =>
      ["topnames.top", "topscore.top"].map((file) =>
        Array.from(zantik_page.module.FS.readFile(`/zantik/${file}`))));
    assert.deepEqual(stored[0], Array.from(fs.readFileSync(`${dir}/topnames.top`)));
    assert.deepEqual(stored[1], Array.from(fs.readFileSync(`${dir}/topscore.top`)));
    assert.deepEqual(phone_page.errors, []);
    await phone_page.close();
  } finally {
    server.close();
  }
});

// Every button wholly inside the page and none over the screen.
async function check_layout(page, what) {
  const boxes = await page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    return { screen: box(document.getElementById("screen")),
             page: { right: window.innerWidth, bottom: window.innerHeight },
             buttons: Array.from(document.querySelectorAll("button[data-key]"), box) };
  });
  for (const b of boxes.buttons) {
    assert.ok(b.left >= 0 && b.top >= 0 && b.right <= boxes.page.right &&
              b.bottom <= boxes.page.bottom, `${what}: a button outside the page ${JSON.stringify(b)}`);
    const over = b.left < boxes.screen.right && b.right > boxes.screen.left &&
                 b.top < boxes.screen.bottom && b.bottom > boxes.screen.top;
    assert.ok(!over, `${what}: a button over the screen ${JSON.stringify(b)}`);
    assert.ok(b.right - b.left >= 44 && b.bottom - b.top >= 36, `${what}: a small button`);
  }
}

test("the touch buttons lie beside or below the screen, upright and turned", { timeout: 120000 },
     async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  try {
    const page = await browser.chromium.browser.newPage();
    for (const [viewport, what] of [[phone, "upright"],
                                    [{ ...phone, width: phone.height, height: phone.width,
                                       isLandscape: true }, "turned"]]) {
      await page.emulate({ viewport, userAgent: await browser.chromium.browser.userAgent() });
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await wait_running(page);
      await check_layout(page, what);
      if (process.env.ZANTIK_PHONE_SHOTS) {
        await page.waitForFunction(() => zantik_favicon.done, { timeout: 30000 });
        await page.screenshot({ path: `${process.env.ZANTIK_PHONE_SHOTS}/browser-phone-${what}.png` });
      }
    }
    await page.close();
  } finally {
    server.close();
  }
});
