// The page's scripts by themselves, in node: each run in a context of its
// own with the browser's APIs it uses stubbed (the locks API, the stored
// files, the page's elements), so that what it does with them is seen
// call by call. The site and Chromium are not needed.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const page_folder = path.join(__dirname, "../../src/display/backends/web/page");

// Runs the scripts in a new context holding globals; gives a function
// that reads a name of that context (a script's object).
function load(globals, ...scripts) {
  const context = vm.createContext({ console, ...globals });
  for (const name of scripts) {
    const source = fs.readFileSync(path.join(page_folder, name), "utf8");
    vm.runInContext(source, context, { filename: name });
  }
  return (name) => vm.runInContext(name, context);
}

// The locks API as the browser keeps one lock: a request waits in line
// until granted; the lock is held until the promise its callback gave
// settles.
function lock_manager() {
  const waiting = [];
  return {
    waiting,
    held: false,
    request(name, callback) {
      return new Promise((done) => {
        waiting.push(() => {
          this.held = true;
          Promise.resolve(callback()).then((value) => {
            this.held = false;
            done(value);
          });
        });
      });
    },
    grant() {
      waiting.shift()();
    },
  };
}

// Stored files: the tab's copies (local) and the browser's store (remote),
// each path with its time and text, and the file system's calls on them
// as emscripten's IDBFS makes them: a reconcile copies into the
// destination what differs from the source and removes what the source
// lacks.
function stored_files(local, remote) {
  const set_of = (store) => ({
    store,
    entries: Object.fromEntries(Object.keys(store).map((p) => [p, { timestamp: store[p].time }])),
  });
  const IDBFS = {
    getLocalSet: (mount, done) => done(null, set_of(local)),
    getRemoteSet: (mount, done) => done(null, set_of(remote)),
    reconcile(source, destination, done) {
      for (const [p, entry] of Object.entries(source.entries)) {
        const there = destination.entries[p];
        if (!there || there.timestamp !== entry.timestamp) {
          destination.store[p] = { ...source.store[p] };
        }
      }
      for (const p of Object.keys(destination.entries)) {
        if (!(p in source.entries)) delete destination.store[p];
      }
      done(null);
    },
  };
  return {
    lookupPath: () => ({ node: { mount: {} } }),
    filesystems: { IDBFS },
    syncs: 0,
    syncfs(populate, done) {
      if (!populate) this.syncs++;
      const [from, to] = populate ? [remote, local] : [local, remote];
      IDBFS.reconcile(set_of(from), set_of(to), done);
    },
    analyzePath: () => ({ exists: false }),
    readdir: () => [],
  };
}

// A try the game gave up is withdrawn: granted later, the lock goes back
// at once. Made again before that, the try is live again and holds it.
test("storage.js: a lock try withdrawn and made again is live again", async () => {
  const settled = () => new Promise((done) => setImmediate(done));
  for (const made_again of [true, false]) {
    const locks = lock_manager();
    const storage = load({ navigator: { locks } }, "storage.js")("zantik_storage");
    storage.FS = stored_files({}, {});
    assert.equal(storage.try_lock(), 0);  // in line behind another tab
    storage.release();                    // the game gave up waiting
    if (made_again) assert.equal(storage.try_lock(), 0);  // the next save tries again
    locks.grant();                        // the other tab gave the lock back
    await settled();
    if (made_again) {
      assert.equal(storage.try_lock(), 1, "the try made again was not granted");
      assert.equal(locks.held, true);
      storage.release();
      await settled();
    } else {
      assert.equal(storage.state, "free");
    }
    assert.equal(locks.held, false, "the tab kept the lock");
    assert.equal(locks.waiting.length, 0);
  }
});

// Elements of the page: their listeners, and events fired at them.
function element() {
  const listeners = {};
  return {
    hidden: true,
    value: "",
    textContent: "",
    dataset: {},
    listeners,
    classList: { add() {}, remove() {}, toggle() {}, contains: () => false },
    addEventListener(type, listener) {
      (listeners[type] = listeners[type] || []).push(listener);
    },
    fire(type, event = {}) {
      for (const listener of listeners[type] || []) {
        listener({ preventDefault() {}, ...event });
      }
    },
    blur() {},
    focus() {},
    appendChild() {},
    setAttribute() {},
  };
}

test("touch.js: Enter in the name field clears it for the next name", () => {
  const elements = {};
  const document = {
    body: element(),
    getElementById: (id) => (elements[id] = elements[id] || element()),
    querySelectorAll: () => [],
    addEventListener() {},
  };
  const window = { matchMedia: (query) => ({ matches: query.includes("coarse") }) };
  const touch = load({ window, document, navigator: {} }, "touch.js", "gestures.js",
                     "phone.js")("zantik_touch");
  const game = [];
  touch.start({
    _web_text_key: (code) => game.push(String.fromCharCode(code)),
    _web_game_char: (code) => (code >= 32 && code < 127 ? code : 0),
    _web_reading_line: () => 1,
    ccall: (name, returns, types, [code]) => game.push(code),
  }, element());
  const field = elements["name-field"];
  const type = (text) => {
    field.value += text;  // what the phone's keyboard adds to the field
    field.fire("input");
  };
  type("Ann");
  field.fire("keydown", { key: "Enter" });
  assert.deepEqual(game, ["A", "n", "n", "Enter"]);
  assert.equal(field.value, "", "the field still holds the name");
  game.length = 0;
  type("Bo");
  assert.deepEqual(game, ["B", "o"]);
  assert.equal(field.value, "Bo");
});

test("boot.js: ?start-time= takes digits alone", () => {
  const window = { location: { search: "" }, crossOriginIsolated: false, isSecureContext: false };
  const document = { getElementById: () => element() };
  const read = load({ window, document, navigator: {}, URLSearchParams, URL },
                    "replay.js", "boot.js");
  const page = read("zantik_page");
  const cases = [
    ["?start-time=12", ["--start-time", "12"]],
    ["?start-time=1704067200&x=1", ["--start-time", "1704067200"]],
    ["?start-time=12x", []],
    ["?start-time=x12", []],
    ["?start-time=-12", []],
    ["?start-time=1.5", []],
    ["?start-time=", []],
    ["", []],
  ];
  for (const [search, wanted] of cases) {
    window.location.search = search;
    assert.deepEqual(Array.from(page.game_arguments()), wanted, search);
  }
});

// replay.js's start, end and drop for a game or a replay, with the calls
// that store the folder counted.
function replay_page(replaying) {
  const locks = lock_manager();
  locks.request = function (name, callback) {
    this.requests = (this.requests || 0) + 1;
    return Promise.resolve(callback());
  };
  const timers = [];
  const document = {
    hidden: false,
    body: element(),
    createElement: () => element(),
    ...element(),
  };
  const window = {
    location: { search: "", href: "https://here/", reload() { window.reloads++; } },
    reloads: 0,
    ...element(),
  };
  const read = load({
    window, document, navigator: { locks }, URLSearchParams, URL, btoa, atob,
    sessionStorage: { getItem: () => null, setItem() {}, removeItem() {} },
    setInterval: (work) => timers.push(work),
  }, "storage.js", "replay.js");
  const storage = read("zantik_storage");
  const replay = read("zantik_replay");
  const FS = stored_files({}, {});
  storage.FS = FS;
  if (replaying) replay.given = { name: "run.zrp", bytes: new Uint8Array([1]) };
  const module = { FS, UTF8ToString: () => "", _web_replay_problem: () => 0 };
  return { storage, replay, FS, locks, timers, document, window, module };
}

test("replay.js: a replay never stores the folder; a game stores its recording", async () => {
  for (const replaying of [false, true]) {
    const p = replay_page(replaying);
    p.replay.start(p.module);
    for (const work of p.timers) await work();     // the timed store
    p.document.hidden = true;
    p.document.fire("visibilitychange");           // the page hidden
    p.replay.finish();                             // the game left
    await p.replay.play_dropped({ size: 1, name: "other.zrp",
                                  arrayBuffer: async () => new ArrayBuffer(1) });
    await new Promise((done) => setImmediate(done));
    assert.equal(p.window.reloads, 1);
    if (replaying) {
      assert.equal(p.FS.syncs, 0, "a replay stored the folder");
      assert.equal(p.locks.requests || 0, 0, "a replay took the lock to store");
    } else {
      assert.equal(p.FS.syncs, 4, "the timed store, the hidden page, the end, the drop");
    }
  }
});

// Another tab saved the top ten since this one read it in; storing this
// tab's recording keeps that save and stores the recording.
test("replay.js: storing the recording reads in first, so another tab's save stays", async () => {
  const local = {
    "/zantik/topnames.top": { time: 1, text: "this tab's old table" },
    "/zantik/replays/run-1.zrp": { time: 5, text: "the run so far" },
  };
  const remote = {
    "/zantik/topnames.top": { time: 2, text: "the other tab's save" },
  };
  const p = replay_page(false);
  const FS = stored_files(local, remote);
  p.storage.FS = FS;
  p.module.FS = FS;
  p.replay.module = p.module;
  await p.replay.store();
  assert.equal(remote["/zantik/topnames.top"].text, "the other tab's save", "the save was undone");
  assert.equal(remote["/zantik/replays/run-1.zrp"].text, "the run so far");
  assert.equal(local["/zantik/topnames.top"].text, "the other tab's save");
});
