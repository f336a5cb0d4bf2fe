// The kept runs in the page and a replay's controls. A run of one game is
// played and the page loaded again; F2 opens the list: the played run
// with its game and score, and the run being recorded now (which cannot
// be deleted). "watch" plays the played run: the page's root has the
// class "replaying", the bar says REPLAY, the touch buttons are hidden,
// and the bar's buttons change the speed, pause, go to the next game and
// end; at the recording's end the last frame stays. "delete" asks first:
// refused, the run stays; accepted, it leaves the list and the storage.
//
// Needs ZANTIK_SITE as web.test.js.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { browser_for_tests, start_server, open_game, type_keys, wait_running } =
  require("./browser.js");

const site = process.env.ZANTIK_SITE;
const browser = browser_for_tests({ ZANTIK_SITE: site });

// The list as the page shows it: each row's text and buttons.
function rows(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll("#runs-panel li"), (li) => ({
    text: li.querySelector("span").textContent,
    buttons: Array.from(li.querySelectorAll("button, a"), (b) => b.textContent),
  })));
}

function bar_text(page) {
  return page.evaluate(() => document.querySelector("#replay-bar span").textContent);
}

async function bar_says(page, part) {
  await page.waitForFunction((want) => {
    const label = document.querySelector("#replay-bar span");
    return label !== null && label.textContent.includes(want);
  }, { timeout: 30000, polling: 50 }, part);
}

async function press(page, text) {
  await page.evaluate((want) => {
    for (const b of document.querySelectorAll("#replay-bar button, #runs-panel button"))
      if (b.textContent === want) return b.click();
    throw new Error(`no button ${want}`);
  }, text);
}

test("the kept runs are listed, watched with the replay's controls and deleted", async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  const chromium = browser.chromium.browser;
  let page = null;
  try {
    page = await open_game(chromium, server, "?start-time=1000000");
    // The intro, a game given up at once (2 points for a new stone, a
    // drop), the game-over picture, a name, End.
    await type_keys(page, "  2t ");
    await page.waitForFunction(() => zantik_page.module._web_reading_line() === 1,
                               { timeout: 30000, polling: 50 });
    await type_keys(page, "Ann\re");
    await page.waitForFunction(() => zantik_page.module._web_game_status() >= 0,
                               { timeout: 30000, polling: 50 });
    await page.reload();
    await wait_running(page);

    await page.keyboard.press("F2");
    await page.waitForSelector("#runs-panel li");
    const listed = await rows(page);
    assert.equal(listed.length, 2, JSON.stringify(listed));
    assert.match(listed[0].text, /0 games · best 0 · cut short · this run$/);
    assert.deepEqual(listed[0].buttons, ["watch", "download"]);
    // Cut short when the reload came before the page stored the run's end.
    assert.match(listed[1].text, /^\d{4}-\d\d-\d\d \d\d:\d\d · 1 game · best \d+( · cut short)?$/);
    assert.deepEqual(listed[1].buttons, ["watch", "download", "delete"]);
    // The keys are the list's: Escape closes it, and the game saw none.
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "watch");
    await page.keyboard.press("Escape");
    assert.equal(await page.$("#runs-panel"), null);
    await page.keyboard.press("F2");
    await page.waitForSelector("#runs-panel li");

    // watch: the played run, in a new load of the page.
    await Promise.all([page.waitForNavigation(), page.evaluate(() =>
      document.querySelectorAll("#runs-panel li")[1].querySelector("button").click())]);
    await wait_running(page);
    assert.equal(await page.evaluate(() => zantik_page.module._web_replaying()), 1);
    assert.equal(await page.evaluate(() =>
      document.documentElement.classList.contains("replaying")), true);
    assert.match(await bar_text(page), /^REPLAY of \d{4}-\d\d-\d\d \d\d:\d\d · 1×$/);
    assert.deepEqual(await page.evaluate(() => Array.from(
      document.querySelectorAll("#replay-bar button"), (b) => b.textContent)),
                     ["pause", "slower", "faster", "next game", "end"]);
    for (const [button, shown] of [["faster", "· 2×"], ["faster", "· 4×"], ["slower", "· 2×"],
                                   ["pause", "· 2× · paused"]]) {
      await press(page, button);
      await bar_says(page, shown);
    }
    const paused = await page.evaluate(() => zantik_page.module._web_own_ms());
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await page.evaluate(() => zantik_page.module._web_own_ms()), paused);
    await press(page, "pause");
    await page.waitForFunction(() => !document.querySelector("#replay-bar span")
      .textContent.includes("paused"), { timeout: 30000, polling: 50 });
    // The run has one game: the next is its end, where the recording ends
    // and its last frame stays. A press that comes while the replay is
    // still in the intro goes on to that one game, so it is pressed until
    // the end is reached.
    const deadline = Date.now() + 30000;
    for (;;) {
      await press(page, "next game");
      try {
        await page.waitForFunction(() => document.querySelector("#replay-bar span")
          .textContent.includes("the recording ends here"), { timeout: 3000, polling: 50 });
        break;
      } catch (error) {
        if (Date.now() > deadline) throw new Error(`the replay never ended: ${await bar_text(page)}`);
      }
    }
    assert.equal(await page.evaluate(() => zantik_page.canvas.style.visibility), "");
    assert.match(await page.evaluate(() => document.getElementById("status").textContent),
                 /The recording ends here/);
    assert.deepEqual(page.errors, []);

    // A key leaves the replay for a game; the list's delete asks first.
    await Promise.all([page.waitForNavigation(), page.keyboard.press("Space")]);
    await wait_running(page);
    assert.equal(await page.evaluate(() => zantik_page.module._web_replaying()), 0);
    await page.keyboard.press("F2");
    await page.waitForSelector("#runs-panel li");
    const before = await rows(page);
    const played = before.findIndex((row) => row.text.includes("1 game"));
    assert.ok(played > 0, JSON.stringify(before));
    const answers = [false, true];
    page.on("dialog", (dialog) => (answers.shift() ? dialog.accept() : dialog.dismiss()));
    const remove = () => page.evaluate((i) =>
      document.querySelectorAll("#runs-panel li")[i].querySelector("button:last-of-type")
        .click(), played);
    await remove();
    assert.equal((await rows(page)).length, before.length, "kept when the player says no");
    await remove();
    await page.waitForFunction((n) => document.querySelectorAll("#runs-panel li").length === n,
                               { timeout: 30000, polling: 50 }, before.length - 1);
    assert.equal((await rows(page)).some((row) => row.text.includes("1 game")), false);
    assert.deepEqual(page.errors, []);
  } finally {
    if (page) await page.close();
    server.close();
  }
});

test("a replay hides the touch buttons and a linked one can be kept", async (t) => {
  if (browser.skipped(t)) return;
  const server = await start_server(site);
  const chromium = browser.chromium.browser;
  let page = null;
  try {
    page = await chromium.newPage();
    page.errors = [];
    page.on("pageerror", (error) => page.errors.push(error.message));
    await page.emulate({ viewport: { width: 390, height: 844, isMobile: true, hasTouch: true },
                         userAgent: await chromium.userAgent() });
    const address = `http://127.0.0.1:${server.address().port}/?start-time=1000000`;
    await page.goto(address);
    await wait_running(page);
    const shown = () => page.evaluate(() => Array.from(
      document.querySelectorAll(".touch-pad, .touch-row"),
      (element) => getComputedStyle(element).display !== "none"));
    assert.ok((await shown()).filter(Boolean).length >= 3, "the touch buttons shown in play");
    // A game left with X: the run is stored whole as the page ends.
    await type_keys(page, "  2X");
    await page.waitForFunction(() => zantik_page.module._web_game_status() >= 0,
                               { timeout: 30000, polling: 50 });
    const bytes = await page.evaluate(() => Array.from(zantik_replay.kept_bytes(false)));
    await page.evaluate((data) => zantik_replay.play_bytes("shared.zrp", Uint8Array.from(data),
                                                           false), bytes);
    await page.waitForFunction(() => typeof zantik_page !== "undefined" &&
      document.getElementById("replay-bar") !== null, { timeout: 60000, polling: 100 });
    assert.equal((await shown()).some(Boolean), false, "a touch button shown in the replay");
    const before = await page.evaluate(() =>
      JSON.parse(zantik_page.module.UTF8ToString(zantik_page.module._web_kept_runs())).length);
    await press(page, "keep");
    const after = await page.evaluate(() =>
      JSON.parse(zantik_page.module.UTF8ToString(zantik_page.module._web_kept_runs())).length);
    assert.equal(after, before + 1);
    assert.deepEqual(page.errors, []);
  } finally {
    if (page) await page.close();
    server.close();
  }
});
