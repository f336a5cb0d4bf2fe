// What a phone expects of a game page, on touch play only: the screen kept
// awake while the game runs (the Screen Wake Lock, where there is one), a
// full-screen button, and a short vibration for each bell the game rings
// (the bell rings only with BEEP on).
"use strict";

const zantik_phone = {
  vibrate_ms: 80,
  lock: null,     // the wake lock held, or its request
  playing: false,

  start() {
    this.playing = true;
    this.keep_awake();
    document.addEventListener("visibilitychange", () => this.keep_awake());
    document.getElementById("full-screen").addEventListener("click", () => this.full_screen());
    if (navigator.vibrate) zantik_bell.on_ring = () => navigator.vibrate(this.vibrate_ms);
  },

  // A lock is let go by the browser whenever the page is hidden: asked for
  // again each time it is shown while the game runs.
  keep_awake() {
    if (!this.playing || document.hidden || this.lock !== null || !navigator.wakeLock) return;
    this.lock = navigator.wakeLock.request("screen").then((lock) => {
      lock.addEventListener("release", () => {
        this.lock = null;
      });
      return lock;
    }, () => {
      this.lock = null;
      return null;
    });
  },

  // The game left: the screen may sleep again.
  finish() {
    this.playing = false;
    if (this.lock !== null) this.lock.then((lock) => lock && lock.release());
  },

  full_screen() {
    const page = document.documentElement;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (page.requestFullscreen) page.requestFullscreen().catch(() => {});
  },
};
