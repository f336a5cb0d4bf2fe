// Starts the page: makes sure it is cross-origin isolated (the game's
// worker thread needs shared memory), then loads the game and runs the
// frame loop that presents the screen, rings the bell and notices the end.
//
// A host that sends the isolation headers itself needs nothing more. On a
// plain static host the service worker isolation-worker.js adds them: the
// first visit installs it and loads the page once more through it.
"use strict";

const zantik_page = {
  status: document.getElementById("status"),
  canvas: document.getElementById("screen"),
  box: document.getElementById("screen-box"),
  module: null,
  running: false,

  say(text) {
    this.status.textContent = text;
  },

  async isolate() {
    if (window.crossOriginIsolated) return true;
    if (!window.isSecureContext || !("serviceWorker" in navigator)) {
      this.say("zantik needs a page served over https (or from this computer) " +
               "in a browser with service workers.");
      return false;
    }
    // One try per tab: a second load still without isolation means the
    // service worker cannot help here.
    if (sessionStorage.getItem("zantik-isolating") === "1") {
      sessionStorage.removeItem("zantik-isolating");
      this.say("This browser did not allow shared memory for the page; zantik cannot start.");
      return false;
    }
    sessionStorage.setItem("zantik-isolating", "1");
    // Once the service worker is active, every normal load of the page goes
    // through it (a forced reload bypasses it: one more load then).
    await navigator.serviceWorker.register("isolation-worker.js");
    await navigator.serviceWorker.ready;
    window.location.reload();
    return false;
  },

  // The game's arguments from the address: ?start-time=T fixes the clock's
  // first reading (and so the first game's stones), as zantik-headless's
  // --start-time does.
  game_arguments() {
    const query = new URLSearchParams(window.location.search);
    const start = query.get("start-time");
    return start !== null && /^[0-9]+$/.test(start) ? ["--start-time", start] : [];
  },

  load() {
    sessionStorage.removeItem("zantik-isolating");
    const page = this;
    window.Module = {
      arguments: this.game_arguments(),
      preRun: [() => zantik_storage.mount(window.Module)],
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
    this.say("");
    this.canvas.focus();
    this.running = true;
    const frame = () => {
      zantik_present.present(module);
      zantik_bell.follow(module);
      if (module._web_game_status() >= 0) {
        this.finish();
        return;
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  },

  // The game left (End or X): the screen goes dark as the text display
  // returns; a key or a click plays again.
  finish() {
    this.running = false;
    this.canvas.style.visibility = "hidden";
    this.say("The game has ended. Press a key or click to play again.");
    const again = () => window.location.reload();
    window.addEventListener("keydown", again, { once: true });
    window.addEventListener("click", again, { once: true });
  },
};

zantik_page.isolate().then((isolated) => {
  if (isolated) zantik_page.load();
});
