// Touch play, on a screen without a fine pointer: buttons beside or below
// the screen give the game the same key bytes as their keys (left, right
// and drop repeat while held, as a held key does), and while the game
// reads a line (the name entry) a text field of the page feeds it, so that
// a phone opens its keyboard. With a mouse nothing of this is shown.
"use strict";

const zantik_touch = {
  delay_ms: 250,     // before a held button repeats
  repeat_ms: 60,     // between repeats
  line_gone_ms: 400, // no line read for so long: the name entry is over
  module: null,
  field: null,
  form: null,
  typed: "",
  line_seen_ms: 0,

  wanted() {
    const pointer = (kind) => window.matchMedia(`(pointer: ${kind})`).matches;
    return pointer("coarse") && !pointer("fine");
  },

  start(module) {
    if (!this.wanted()) return;
    this.module = module;
    document.body.classList.add("touch");
    for (const id of ["touch-left", "touch-right", "touch-options"]) {
      document.getElementById(id).hidden = false;
    }
    for (const button of document.querySelectorAll("button[data-key]")) this.hold(button);
    this.form = document.getElementById("name-form");
    this.field = document.getElementById("name-field");
    this.field.addEventListener("input", () => this.typed_in());
    this.field.addEventListener("keydown", (event) => {
      if (event.key === "Enter" || event.key === "Backspace" && this.field.value === "") {
        event.preventDefault();
        this.key_down(event.key);
      }
    });
    this.form.addEventListener("submit", (event) => {
      event.preventDefault();
    });
  },

  send(key) {
    zantik_bell.wake();
    this.module._web_text_key(key.charCodeAt(0));
  },

  key_down(code) {
    this.module.ccall("web_key_down", "number", ["string", "number", "number"], [code, 0, 0]);
    if (code === "Enter") this.line_ended();
  },

  hold(button) {
    const key = button.dataset.key;
    const repeats = button.hasAttribute("data-repeat");
    let timer = 0;
    const stop = () => {
      clearTimeout(timer);
      timer = 0;
    };
    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      stop();
      this.send(key);
      if (!repeats) return;
      const again = () => {
        this.send(key);
        timer = setTimeout(again, this.repeat_ms);
      };
      timer = setTimeout(again, this.delay_ms);
    });
    for (const end of ["pointerup", "pointercancel", "pointerleave"]) {
      button.addEventListener(end, stop);
    }
    button.addEventListener("contextmenu", (event) => event.preventDefault());
  },

  // The field's text went from typed to its value: what was added goes to
  // the game as typed, what was taken away as Backspace.
  typed_in() {
    const value = this.field.value;
    let same = 0;
    const typed = this.typed;
    while (same < value.length && same < typed.length && value[same] === typed[same]) same++;
    for (let i = same; i < this.typed.length; i++) this.key_down("Backspace");
    for (const c of value.slice(same)) this.module._web_text_key(c.charCodeAt(0));
    this.typed = value;
  },

  line_ended() {
    this.form.hidden = true;
    this.field.value = "";
    this.typed = "";
    this.field.blur();
  },

  // Whether the field is to be shown or hidden at the next frame.
  moved(module) {
    return this.module !== null && Boolean(module._web_reading_line()) === this.form.hidden;
  },

  // Each frame: the field is shown while the game reads a line.
  follow(module) {
    if (this.module === null) return;
    const now = performance.now();
    if (module._web_reading_line()) {
      this.line_seen_ms = now;
      if (this.form.hidden) this.form.hidden = false;
    } else if (!this.form.hidden && now - this.line_seen_ms > this.line_gone_ms) {
      this.line_ended();
    }
  },
};
