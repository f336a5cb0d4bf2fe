// Touch play, on a screen without a fine pointer: buttons around the
// screen give the game the same key bytes as their keys (left, right and
// drop repeat while held, as a held key does; GIVE UP and END act only on
// a second tap). While the game reads a line (the name entry) the buttons
// are hidden and inert and a text field of the page feeds the game, so
// that a phone opens its keyboard; the field shows the characters as the
// game takes them. With a mouse nothing of this is shown.
"use strict";

const zantik_touch = {
  delay_ms: 250,     // before a held button repeats
  repeat_ms: 60,     // between repeats
  confirm_ms: 3000,  // a confirmed button waits so long for its second tap
  line_gone_ms: 400, // no line read for so long: the name entry is over
  line_size: 19,     // the most characters the game's name entry takes
  groups: ["touch-bar", "touch-options", "touch-ending", "touch-left", "touch-right"],
  module: null,
  field: null,
  form: null,
  typed: "",         // the game's line so far, as the field shows it
  line_seen_ms: 0,

  wanted() {
    const pointer = (kind) => window.matchMedia(`(pointer: ${kind})`).matches;
    return pointer("coarse") && !pointer("fine");
  },

  start(module, canvas) {
    if (!this.wanted()) return;
    this.module = module;
    document.body.classList.add("touch");
    this.show_buttons(true);
    for (const button of document.querySelectorAll("button[data-key]")) {
      if (button.hasAttribute("data-confirm")) this.confirmed(button);
      else this.hold(button);
    }
    this.form = document.getElementById("name-form");
    this.field = document.getElementById("name-field");
    this.field.addEventListener("input", () => this.typed_in());
    this.field.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        this.key_down(event.key);
      }
    });
    this.form.addEventListener("submit", (event) => {
      event.preventDefault();
    });
    zantik_gestures.start(canvas);
    zantik_phone.start();
  },

  // The buttons shown for play, or hidden for the name entry.
  show_buttons(shown) {
    document.body.classList.toggle("naming", !shown);
    for (const id of this.groups) document.getElementById(id).hidden = !shown;
  },

  // The bytes of a button or gesture; none during the name entry (the
  // game reads the line, or shows the field: between two keys of the
  // line the game is not reading).
  send(keys) {
    if (this.module._web_reading_line() || !this.form.hidden) return;
    zantik_bell.wake();
    for (const c of keys) this.module._web_text_key(c.charCodeAt(0));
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

  // A command that ends something: the first tap arms it ("SURE?"), a
  // second one within confirm_ms sends its keys.
  confirmed(button) {
    const label = button.textContent;
    let timer = 0;
    const disarm = () => {
      clearTimeout(timer);
      button.classList.remove("armed");
      button.textContent = label;
    };
    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      if (button.classList.contains("armed")) {
        disarm();
        this.send(button.dataset.key);
        return;
      }
      button.classList.add("armed");
      button.textContent = "SURE?";
      timer = setTimeout(disarm, this.confirm_ms);
    });
    button.addEventListener("contextmenu", (event) => event.preventDefault());
  },

  // The field's text, as the game takes it: each character the game reads
  // (an accented letter as its plain one), nothing else, at most
  // line_size. What was added since goes to the game, what was taken
  // away as Backspace.
  typed_in() {
    let value = "";
    for (const c of this.field.value) {
      const byte = this.module._web_game_char(c.codePointAt(0));
      if (byte !== 0 && value.length < this.line_size) value += String.fromCharCode(byte);
    }
    if (value !== this.field.value) this.field.value = value;
    let same = 0;
    const typed = this.typed;
    while (same < value.length && same < typed.length && value[same] === typed[same]) same++;
    for (let i = same; i < typed.length; i++) this.key_down("Backspace");
    for (const c of value.slice(same)) this.module._web_text_key(c.charCodeAt(0));
    this.typed = value;
  },

  // A key of the keyboard while the game reads the name, outside the
  // field (after a tap on the screen): it goes into the field, as typed
  // there, and the field takes the next ones. False at any other time.
  take_key(event) {
    if (this.module === null || this.form.hidden) return false;
    event.preventDefault();
    this.field.focus({ preventScroll: true });
    if (event.key === "Enter") {
      this.key_down("Enter");
    } else if (event.key === "Backspace" || event.key.length === 1) {
      const value = this.field.value;
      this.field.value = event.key === "Backspace" ? value.slice(0, -1) : value + event.key;
      this.typed_in();
    }
    return true;
  },

  line_ended() {
    this.form.hidden = true;
    this.show_buttons(true);
    this.field.value = "";
    this.typed = "";
    this.field.blur();
  },

  // Whether the field is to be shown or hidden at the next frame.
  moved(module) {
    return this.module !== null && Boolean(module._web_reading_line()) === this.form.hidden;
  },

  // Each frame: the field, and it alone, is shown while the game reads a
  // line.
  follow(module) {
    if (this.module === null) return;
    const now = performance.now();
    if (module._web_reading_line()) {
      this.line_seen_ms = now;
      if (this.form.hidden) {
        this.form.hidden = false;
        this.show_buttons(false);
        // A keyboard's keys go to the field too, not past it to the game.
        this.field.focus({ preventScroll: true });
      }
    } else if (!this.form.hidden && now - this.line_seen_ms > this.line_gone_ms) {
      this.line_ended();
    }
  },
};
