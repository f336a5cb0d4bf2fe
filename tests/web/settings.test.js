// The page's settings panel: the gear opens it, the bell's volume set
// there scales the bell's tone (50: half the gain of the bell as it always
// was, 0: no tone), and the value is kept in settings.conf in the stored
// game folder across a reload.
//
// Needs ZANTIK_SITE, ZANTIK_HEADLESS and ZANTIK_ART as web.test.js.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { browser_for_tests, start_server, open_game, wait_running } = require("./browser.js");

const site = process.env.ZANTIK_SITE;
const browser = browser_for_tests({ ZANTIK_SITE: site });

// Sets a field of the panel as a player does and waits until the change
// is stored.
async function set_field(page, setting, value) {
  const before = await page.evaluate(() => zantik_settings.changes);
  await page.evaluate((name, text) => {
    const field = document.querySelector(`[data-setting="${name}"]`);
    if (field.type === "checkbox") field.checked = text === "yes";
    else field.value = text;
    field.dispatchEvent(new Event("change"));
  }, setting, value);
  await page.waitForFunction((count) => zantik_settings.changes > count, { timeout: 30000 },
                             before);
}

// The gain of the tone one more bell of the game's gives (null: none).
async function ring(page) {
  return page.evaluate(() => {
    zantik_bell.wake();
    const tones = zantik_bell.tones.length;
    const rung = zantik_bell.played + 1;
    zantik_bell.follow({ _web_bells: () => rung });
    return zantik_bell.tones.length > tones ? zantik_bell.tones[tones].gain : null;
  });
}

test("the panel's volume scales the bell and is kept across a reload", async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  const page = await open_game(browser.chromium.browser, server);
  try {
    assert.equal(await page.evaluate(() => document.getElementById("settings-panel").hidden), true);
    await page.click("#settings-button");
    assert.equal(await page.evaluate(() => document.getElementById("settings-panel").hidden), false);
    const full = await ring(page);
    assert.ok(Math.abs(full - 0.08) < 1e-6, `the bell at 100: ${full}`);
    await set_field(page, "bell_volume", "50");
    const half = await ring(page);
    assert.ok(Math.abs(half - full / 2) < 1e-6, `the bell at 50: ${half} of ${full}`);
    await set_field(page, "bell_volume", "0");
    assert.equal(await ring(page), null, "a tone at the volume 0");
    await set_field(page, "bell_volume", "50");
    // A refused key is told, and the field shows the value in force.
    await set_field(page, "keys.left", "e");
    assert.match(await page.evaluate(() => document.getElementById("settings-problem").textContent),
                 /keys.left: "e" is one of the game's own keys/);
    await set_field(page, "arrow_keys_play", "yes");

    await page.reload({ timeout: 60000 }).catch(() => {});
    await wait_running(page);
    assert.equal(await page.evaluate(
      () => document.querySelector('[data-setting="bell_volume"]').value), "50");
    assert.equal(await page.evaluate(
      () => document.querySelector('[data-setting="arrow_keys_play"]').checked), true);
    const stored = await page.evaluate(
      () => new TextDecoder().decode(zantik_page.module.FS.readFile("/zantik/settings.conf")));
    assert.match(stored, /\nbell_volume = 50\n/);
    assert.match(stored, /\narrow_keys_play = yes\n/);
    const again = await ring(page);
    assert.ok(Math.abs(again - full / 2) < 1e-6, `the bell at 50 after the reload: ${again}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
    server.close();
  }
});
