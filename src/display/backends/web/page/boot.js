// Starts the page: makes sure it is cross-origin isolated (the game's
// worker thread needs shared memory), then loads the game and runs the
// frame loop that presents the screen, rings the bell and notices the end.
//
// A host that sends the isolation headers itself needs nothing more. On a
// plain static host the service worker isolation-worker.js adds them: the
// first visit installs it and loads the page once more through it. On
// either, the worker keeps the site for a visit without the network.
"use strict";

const zantik_page = {
  status: document.getElementById("status"),
  canvas: document.getElementById("screen"),
  box: document.getElementById("screen-box"),
  module: null,
  running: false,
  rest_ms: 1000,  // the longest rest without a frame
  answers_shown: 0,  // the answers to keys drawn so far (web_answers)

  say(text) {
    this.status.textContent = text;
  },

  // Isolated: true. Otherwise the service worker is installed (or found)
  // and the page is loaded once more, through it; false.
  async isolate() {
    const tries_key = "zantik-isolating";
    if (window.crossOriginIsolated) {
      sessionStorage.removeItem(tries_key);
      // The worker keeps the site for a visit without the network.
      if (window.isSecureContext && "serviceWorker" in navigator) {
        navigator.serviceWorker.register("isolation-worker.js").catch(() => {});
      }
      return true;
    }
    if (!window.isSecureContext || !("serviceWorker" in navigator)) {
      this.say("zantik needs shared memory, which a browser gives only to a page served " +
               "over https (or from this computer) and isolated by a service worker; " +
               "this page is not served so, or this browser has no service workers.");
      return false;
    }
    try {
      await navigator.serviceWorker.register("isolation-worker.js");
      await navigator.serviceWorker.ready;
    } catch (error) {
      this.say(`zantik's service worker could not be installed (${error.message}), ` +
               "so the page cannot have the shared memory the game needs.");
      return false;
    }
    // A few loads through the worker in a row without isolation: it cannot
    // help in this browser.
    const tries = Number(sessionStorage.getItem(tries_key) || 0);
    if (tries >= 3) {
      sessionStorage.removeItem(tries_key);
      this.say(navigator.serviceWorker.controller
        ? "This browser does not isolate the page even through zantik's service worker, " +
          "so the game cannot have the shared memory it needs."
        : "zantik's service worker is installed but the browser does not load the page " +
          "through it, so the game cannot have the shared memory it needs.");
      return false;
    }
    sessionStorage.setItem(tries_key, String(tries + 1));
    // A new load of the same address, not a reload: a reload of a page first
    // loaded without the worker may be answered from that first load, still
    // without isolation, and the next reload likewise. A forced reload
    // bypasses the worker; this load then goes through it again.
    window.location.replace(window.location.href);
    return false;
  },

  // The game's arguments from the address: ?start-time=T fixes the clock's
  // first reading (and so the first game's stones), as zantik-headless's
  // --start-time does.
  game_arguments() {
    const query = new URLSearchParams(window.location.search);
    const start = query.get("start-time");
    const clock = start !== null && /^[0-9]+$/.test(start) ? ["--start-time", start] : [];
    return clock.concat(zantik_replay.game_arguments());
  },

  async load() {
    const page = this;
    zantik_art.fetch();
    try {
      await zantik_replay.find();
    } catch (error) {
      this.say(error.message);
      return;
    }
    window.Module = {
      arguments: this.game_arguments(),
      preRun: [() => zantik_storage.mount(window.Module),
               () => zantik_replay.prepare(window.Module),
               () => zantik_art.put(window.Module, (error) =>
                 this.say(`The game's pictures could not be loaded (${error.message}).`))],
      onRuntimeInitialized() {
        page.module = window.Module;
        page.begin();
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
    const script = document.createElement("script");
    script.src = "zantik.js";
    script.onerror = () => this.say("The game could not be loaded.");
    document.body.appendChild(script);
  },

  begin() {
    const module = this.module;
    zantik_present.start(module, this.canvas);
    zantik_keys.start(module, this.box);
    zantik_touch.start(module, this.canvas);
    zantik_replay.start(module);
    zantik_runs.start(module);
    zantik_replay_bar.start(module);
    module._web_load_settings();
    zantik_settings.start(module);
    this.say("");
    this.canvas.focus();
    this.running = true;
    // A hidden page suspends the emulated PC (the back end's halt).
    const visibility = () => module._web_set_hidden(document.hidden ? 1 : 0);
    document.addEventListener("visibilitychange", visibility);
    visibility();
    const wakes = new Int32Array(module.HEAP32.buffer, module._web_wakes_address(), 1);
    const frame = () => {
      const seen = Atomics.load(wakes, 0);
      zantik_present.present(module);
      zantik_bell.follow(module);
      zantik_touch.follow(module);
      if (module._web_game_status() >= 0) {
        this.finish();
        return;
      }
      this.rest(wakes, seen, frame);
    };
    requestAnimationFrame(frame);
  },

  // Until the game's thread wakes the page after seen, no frame is asked
  // for. Every rest_ms the page looks for itself whether the screen, the
  // bell or the game's end moved without a wake, and asks for a frame only
  // then: a frame asked for every second would cost the browser half a
  // percent of a core. The answer to a key is drawn at once, without
  // waiting for the next animation frame. Without waitAsync: every frame.
  rest(wakes, seen, frame) {
    if (!Atomics.waitAsync) {
      requestAnimationFrame(frame);
      return;
    }
    const waiting = Atomics.waitAsync(wakes, 0, seen, this.rest_ms);
    if (!waiting.async) {
      requestAnimationFrame(frame);
      return;
    }
    waiting.value.then((result) => {
      if (result === "timed-out" && !this.moved()) {
        this.rest(wakes, seen, frame);
      } else if (this.module._web_answers() !== this.answers_shown) {
        this.answers_shown = this.module._web_answers();
        frame();
      } else {
        requestAnimationFrame(frame);
      }
    });
  },

  // Whether anything the frame shows or follows moved since the last one.
  moved() {
    const module = this.module;
    return module._web_changes() !== zantik_present.shown_changes ||
      module._web_bells() !== zantik_bell.played || module._web_game_status() >= 0 ||
      zantik_touch.moved(module);
  },

  // The game left (End or X): the screen goes dark as the text display
  // returns; a key or a click plays again. A recording that ended by
  // itself keeps its last frame until then.
  finish() {
    this.running = false;
    zantik_phone.finish();
    const problem = zantik_replay.finish();
    const ended_here = zantik_replay_bar.ended(problem);
    if (!ended_here) this.canvas.style.visibility = "hidden";
    this.say(problem || (ended_here
      ? "The recording ends here. Press a key or click to leave it."
      : "The game has ended. Press a key or click to play again."));
    // A click on a recording's link downloads it and plays no new game.
    const again = (event) => {
      if (!zantik_replay.is_link(event.target)) zantik_replay.leave();
    };
    window.addEventListener("keydown", again);
    window.addEventListener("click", again);
  },
};

zantik_page.say("Loading zantik…");
zantik_page.isolate().then((isolated) => {
  if (isolated) zantik_page.load();
});
