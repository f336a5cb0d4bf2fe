// The settings panel: a gear at the top right opens it (by mouse, the
// keyboard or a touch). It sets the bell's volume, "arrow keys play" and
// extra keys for each play command, and on touch screens the size of the
// buttons. The values live in settings.conf in the stored game folder,
// beside the top ten, read and written by the game's own settings code
// (web_settings.cpp); each change is stored under the lock of the stored
// files that every tab shares, after reading in what another tab stored.
"use strict";

const zantik_settings = {
  module: null,
  commands: [
    ["left", "move left (4)"], ["right", "move right (6)"], ["drop", "drop (2)"],
    ["turn", "turn (5)"], ["next", "NEXT box (n)"], ["beep", "BEEP (b)"],
    ["stones", "five-square stones (s)"], ["pause", "pause (p)"],
    ["speed", "measure the speed (A)"], ["level", "next level (+)"],
    ["end", "end the game (t)"], ["quit", "leave (X)"],
  ],
  changes: 0,  // changes stored, for the page's tests

  start(module) {
    this.module = module;
    this.button = document.getElementById("settings-button");
    this.panel = document.getElementById("settings-panel");
    this.problem = document.getElementById("settings-problem");
    this.build();
    this.apply();
    this.button.hidden = false;
    this.button.addEventListener("click", () => this.toggle());
    // During the touch name entry only the name field is there to tap.
    new MutationObserver(() => this.follow_naming())
      .observe(document.body, { attributes: true, attributeFilter: ["class"] });
    this.panel.addEventListener("keydown", (event) => {
      if (event.key === "Escape") this.toggle();
    });
  },

  value(name) {
    return this.module.UTF8ToString(
      this.module.ccall("web_setting", "number", ["string"], [name]));
  },

  // The panel's fields, one for each setting, filled with the values in force.
  build() {
    const keys = document.getElementById("settings-keys");
    for (const [name, meaning] of this.commands) {
      const label = document.createElement("label");
      label.textContent = meaning + " ";
      const field = document.createElement("input");
      field.type = "text";
      field.dataset.setting = "keys." + name;
      field.spellcheck = false;
      field.autocomplete = "off";
      label.appendChild(field);
      keys.appendChild(label);
    }
    for (const field of this.panel.querySelectorAll("[data-setting]")) {
      this.fill(field);
      field.addEventListener("change", () => this.change(field));
    }
    document.getElementById("settings-touch").hidden = !document.body.classList.contains("touch") &&
      !window.matchMedia("(pointer: coarse)").matches;
    document.getElementById("settings-close").addEventListener("click", () => this.toggle());
  },

  fill(field) {
    const value = this.value(field.dataset.setting);
    if (field.type === "checkbox") field.checked = value === "yes";
    else field.value = value;
  },

  follow_naming() {
    const naming = document.body.classList.contains("naming");
    if (naming && !this.panel.hidden) this.toggle();
    this.button.hidden = naming;
  },

  toggle() {
    const open = this.panel.hidden;
    this.panel.hidden = !open;
    this.button.setAttribute("aria-expanded", open ? "true" : "false");
    if (open) this.panel.querySelector("input").focus();
    else document.getElementById("screen").focus();
  },

  // What the settings in force do in the page itself.
  apply() {
    zantik_bell.volume_percent = Number(this.value("bell_volume"));
    document.documentElement.style.setProperty(
      "--touch-scale", String(Number(this.value("touch_button_size")) / 100));
  },

  // A field changed: under the lock, what other tabs stored is read in,
  // the change made and the file stored; a refused value is told beside
  // the panel's fields and the field shows the value in force again.
  change(field) {
    const value = field.type === "checkbox" ? (field.checked ? "yes" : "no") : field.value;
    zantik_storage.with_lock(() => {
      this.module._web_load_settings();
      const why = this.module.UTF8ToString(this.module.ccall(
        "web_change_setting", "number", ["string", "string"], [field.dataset.setting, value]));
      this.problem.textContent = why ? `${field.dataset.setting}: ${why}` : "";
      for (const other of this.panel.querySelectorAll("[data-setting]")) this.fill(other);
      this.apply();
    }, () => this.changes++);
  },
};
