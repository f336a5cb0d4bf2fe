// The keyboard: each key-down becomes the game's key bytes with the
// window's mapping (characters as typed; other keys as 0 and their PC
// code, in web_key_down). Alt+Enter and F11 toggle fullscreen.
"use strict";

const zantik_keys = {
  start(module, box) {
    window.addEventListener("keydown", (event) => {
      // The name field gives its own text to the game (touch.js).
      if (event.target && event.target.id === "name-field") return;
      if (zantik_touch.take_key(event)) return;
      // The settings panel's fields and buttons take their own keys.
      if (event.target && event.target.closest && event.target.closest("#settings-panel, #settings-button")) return;
      zantik_bell.wake();
      if (this.handle(module, event, box)) event.preventDefault();
    });
  },

  // True when the key was the game's or the page's, not the browser's.
  handle(module, event, box) {
    if (event.metaKey) return false;
    const key = event.key;
    // A character, unless Ctrl makes it a browser shortcut (AltGr, which
    // some systems report as Ctrl+Alt, still types).
    if (key.length === 1 && !(event.ctrlKey && !event.altKey)) {
      return module._web_text_key(key.charCodeAt(0)) === 0;
    }
    if (event.ctrlKey) return false;
    const answer = module.ccall("web_key_down", "number", ["string", "number", "number"],
                                [event.code, event.altKey ? 1 : 0, event.repeat ? 1 : 0]);
    if (answer === 1) this.toggle_fullscreen(box);
    return answer >= 0;
  },

  toggle_fullscreen(box) {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (box.requestFullscreen) box.requestFullscreen().catch(() => {});
  },
};
