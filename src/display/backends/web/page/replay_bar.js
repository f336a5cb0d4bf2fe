// While a recording plays: a bar that says REPLAY with the run's date, its
// speed and pause, and buttons for the replay's keys (pause, slower,
// faster, next game, end, and keep for a recording not kept yet); the play
// buttons are hidden meanwhile (the class "replaying" on the page's root).
// Where the recording ends, the bar says so and the last frame stays.
"use strict";

const zantik_replay_bar = {
  controls: [["p", "pause"], ["-", "slower"], ["+", "faster"], ["n", "next game"],
             ["X", "end"]],
  module: null,
  label: null,
  over: false,

  start(module) {
    if (!zantik_replay.given) return;
    this.module = module;
    document.documentElement.classList.add("replaying");
    const bar = document.createElement("div");
    bar.id = "replay-bar";
    bar.setAttribute("role", "toolbar");
    bar.setAttribute("aria-label", "replay");
    this.label = document.createElement("span");
    this.label.setAttribute("role", "status");
    bar.appendChild(this.label);
    for (const [key, text] of this.controls) {
      const button = zantik_runs.button(text, () => {
        module._web_text_key(key.charCodeAt(0));
        setTimeout(() => this.follow(), 50);
      });
      button.className = "control";
      bar.appendChild(button);
    }
    if (!zantik_replay.given.kept) {
      const keep = zantik_runs.button("keep", () => {
        keep.textContent = zantik_replay.keep_given(module.FS) ? "kept" : "not kept";
        keep.disabled = true;
      });
      bar.appendChild(keep);
    }
    document.body.prepend(bar);
    this.follow();
    this.timer = setInterval(() => this.follow(), 250);
  },

  follow() {
    if (this.over) return;
    const view = this.module._web_replay_view();
    const date = zantik_runs.date(this.module._web_replay_started());
    this.label.textContent = `REPLAY of ${date} · ${view & 255}×` +
      (view & 256 ? " · paused" : "");
  },

  // The game left: true when the recording ended by itself (not by end,
  // X, or a file that could not be played), its last frame then kept.
  ended(problem) {
    if (this.module === null) return false;
    this.over = true;
    clearInterval(this.timer);
    const here = !problem && (this.module._web_replay_view() & 512) === 0;
    this.label.textContent = here ? "REPLAY: the recording ends here" : "REPLAY ended";
    for (const button of document.querySelectorAll("#replay-bar button.control")) {
      button.hidden = true;
    }
    return here;
  },
};
