// The kept runs (the stored folder's replays/), newest first: the link
// "runs" beside the others, or F2, opens a list of them with each run's
// date, games and best score, and for each: watch (a new load of the page
// plays it), download, and delete (after asking). While the list is open
// the keys are the list's (Tab, Enter, Escape closes it), not the game's.
"use strict";

const zantik_runs = {
  module: null,
  panel: null,

  start(module) {
    this.module = module;
    const link = document.createElement("a");
    link.textContent = "runs";
    link.href = "#runs";
    link.title = "the kept runs: watch, download, delete (F2)";
    link.addEventListener("click", (event) => {
      event.preventDefault();
      this.toggle();
    });
    document.getElementById("replay-links").prepend(link);
    window.addEventListener("keydown", (event) => this.key(event), true);
  },

  key(event) {
    if (event.key === "F2" || (this.panel && event.key === "Escape")) {
      event.preventDefault();
      event.stopImmediatePropagation();
      this.toggle();
    } else if (this.panel) {
      event.stopImmediatePropagation();  // the list's keys, not the game's
    }
  },

  toggle() {
    if (this.panel) this.close();
    else this.open();
  },

  close() {
    this.panel.remove();
    this.panel = null;
    zantik_page.canvas.focus();
  },

  date(seconds) {
    const at = new Date(seconds * 1000);
    const two = (n) => String(n).padStart(2, "0");
    return `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())} ` +
      `${two(at.getHours())}:${two(at.getMinutes())}`;
  },

  button(text, action) {
    const button = document.createElement("button");
    button.textContent = text;
    button.addEventListener("click", action);
    return button;
  },

  open() {
    const module = this.module;
    const runs = JSON.parse(module.UTF8ToString(module._web_kept_runs()));
    const panel = document.createElement("section");
    panel.id = "runs-panel";
    panel.setAttribute("role", "dialog");
    panel.setAttribute("aria-label", "kept runs");
    const heading = document.createElement("h2");
    heading.textContent = "Kept runs";
    const note = document.createElement("p");
    note.textContent = "Every run is recorded and kept in this browser's storage for this " +
      "site: the last 20 with a game, and those in the top ten. Watch one here, or download " +
      "it (it plays in zantik --replay too); a recording dropped on the page plays as well.";
    const list = document.createElement("ol");
    for (const run of runs) {
      const item = document.createElement("li");
      const name = run.path.slice(run.path.lastIndexOf("/") + 1);
      const text = document.createElement("span");
      text.textContent = `${this.date(run.started)} · ${run.games} ` +
        `${run.games === 1 ? "game" : "games"} · best ${run.best}` +
        (run.whole ? "" : " · cut short") + (run.now ? " · this run" : "");
      const download = document.createElement("a");
      download.textContent = "download";
      download.download = name;
      download.href = URL.createObjectURL(new Blob([module.FS.readFile(run.path)],
        { type: "application/octet-stream" }));
      item.append(text, this.button("watch", () =>
        zantik_replay.play_bytes(name, module.FS.readFile(run.path))), download);
      if (!run.now) item.append(this.button("delete", () => this.remove(run, name)));
      list.appendChild(item);
    }
    if (runs.length === 0) list.textContent = "No run is kept yet.";
    panel.append(heading, note, list, this.button("close", () => this.close()));
    document.body.appendChild(panel);
    this.panel = panel;
    (panel.querySelector("li button") || panel.querySelector("button")).focus();
  },

  remove(run, name) {
    if (!window.confirm(`Delete the run of ${this.date(run.started)} (${name})?`)) return;
    this.module.FS.unlink(run.path);
    zantik_replay.store();
    this.close();
    this.open();
  },
};
