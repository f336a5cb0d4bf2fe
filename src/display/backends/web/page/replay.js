// Recordings of runs (the back end records every run into the stored
// folder's replays/). The page offers the last run and the best kept run
// for download, stores the run being recorded now and then, and plays a
// recording instead of a game: one dropped on the page, or one of this
// site named in the address (?replay=URL). A replay never stores files.
"use strict";

const zantik_replay = {
  given_path: "/given.zrp",  // outside the stored folder
  drop_key: "zantik-dropped",
  largest: 4 * 1024 * 1024,  // a dropped recording kept over the reload
  largest_linked: 64 * 1024 * 1024,  // a recording named by ?replay=
  given: null,               // {name, bytes}: the recording to play
  store_ms: 30000,           // the run being recorded is stored this often

  // Before the game loads: the recording to play, if any. Throws with the
  // line to show when the address names one that cannot be had.
  async find() {
    const dropped = sessionStorage.getItem(this.drop_key);
    if (dropped !== null) {
      sessionStorage.removeItem(this.drop_key);
      const { name, data, kept } = JSON.parse(dropped);
      this.given = { name, kept, bytes: Uint8Array.from(atob(data), (c) => c.charCodeAt(0)) };
      return;
    }
    const asked = new URLSearchParams(window.location.search).get("replay");
    if (asked === null) return;
    const address = new URL(asked, window.location.href);
    if (address.origin !== window.location.origin) {
      throw new Error(`${asked}: only a recording of this site can be played here`);
    }
    // A redirect could lead to another site (the service worker would
    // follow it unseen): none is followed, and the answer's origin counts.
    let answer;
    try {
      answer = await fetch(address, { credentials: "same-origin", redirect: "error" });
    } catch (error) {
      throw new Error(`${asked}: could not be fetched from this site (${error.message}; ` +
                      "a redirect is not followed)");
    }
    if (new URL(answer.url || address.href).origin !== window.location.origin) {
      throw new Error(`${asked}: only a recording of this site can be played here`);
    }
    if (!answer.ok) throw new Error(`${asked}: ${answer.status} ${answer.statusText}`);
    const length = Number(answer.headers.get("Content-Length") || 0);
    if (length > this.largest_linked) {
      throw new Error(`${asked}: too large to be a recording of zantik`);
    }
    const bytes = new Uint8Array(await answer.arrayBuffer());
    if (bytes.length > this.largest_linked) {
      throw new Error(`${asked}: too large to be a recording of zantik`);
    }
    this.given = { name: asked, bytes };
  },

  game_arguments() {
    return this.given ? ["--replay", this.given_path, "--replay-name", this.given.name] : [];
  },

  // Before main: the recording to play into the file the game reads.
  prepare(module) {
    if (this.given) module.FS.writeFile(this.given_path, this.given.bytes);
  },

  // Before main (which records into the kept runs and removes those no
  // longer kept): the links, the drop, the storing.
  start(module) {
    this.module = module;
    const stored = this.runs_now(module.FS);
    zantik_storage.removed_run = (path) =>
      stored.has(path) && !module.FS.analyzePath(path).exists;
    this.links(module);
    window.addEventListener("dragover", (event) => event.preventDefault());
    window.addEventListener("drop", (event) => {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (file) this.play_dropped(file);
    });
    if (this.given) return;
    setInterval(() => this.store(), this.store_ms);
    document.addEventListener("visibilitychange", () => {
      if (document.hidden) this.store();
    });
  },

  // The game left: the run is stored. What was wrong with a recording
  // that could not be played, or "".
  finish() {
    if (!this.given) this.store();
    return this.module.UTF8ToString(this.module._web_replay_problem());
  },

  // The kept runs' paths in the folder as it is now.
  runs_now(FS) {
    const folder = zantik_storage.replays;
    if (!FS.analyzePath(folder).exists) return new Set();
    return new Set(FS.readdir(folder).filter((name) => name.endsWith(".zrp"))
      .map((name) => folder + name));
  },

  // The path of the newest (best false) or best kept run; "" when none.
  kept_path(best) {
    return this.module.UTF8ToString(this.module._web_kept_run(best ? 1 : 0));
  },

  kept_bytes(best) {
    const path = this.kept_path(best);
    return path ? this.module.FS.readFile(path) : null;
  },

  is_link(element) {
    return element instanceof Element && element.closest("#replay-links") !== null;
  },

  // Two small links in a corner, out of the keys' way (never focused).
  links(module) {
    const bar = document.createElement("nav");
    bar.id = "replay-links";
    bar.setAttribute("aria-label", "recordings");
    for (const [best, text] of [[false, "last run"], [true, "best run"]]) {
      const link = document.createElement("a");
      link.textContent = text;
      link.tabIndex = -1;
      link.dataset.best = best ? "1" : "0";
      link.addEventListener("click", (event) => {
        const path = this.kept_path(best);
        if (!path) {
          event.preventDefault();
          zantik_page.say(`No ${text} is kept yet.`);
          return;
        }
        const bytes = module.FS.readFile(path);
        if (link.href) URL.revokeObjectURL(link.href);
        link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
        link.download = path.slice(path.lastIndexOf("/") + 1);
        setTimeout(() => zantik_page.canvas.focus(), 0);
      });
      bar.appendChild(link);
    }
    document.body.appendChild(bar);
  },

  // A dropped recording is played by a new load of the page (the run now
  // recorded is stored first).
  async play_dropped(file) {
    if (file.size > this.largest) {
      zantik_page.say(`${file.name}: too large to be a recording of zantik`);
      return;
    }
    this.play_bytes(file.name, new Uint8Array(await file.arrayBuffer()), false);
  },

  // Plays a recording by a new load of the page (which takes it before any
  // ?replay=); kept: it is one of the kept runs already.
  async play_bytes(name, bytes, kept = true) {
    let data = "";
    for (let i = 0; i < bytes.length; i += 32768) {
      data += String.fromCharCode(...bytes.subarray(i, i + 32768));
    }
    try {
      sessionStorage.setItem(this.drop_key, JSON.stringify({ name, kept, data: btoa(data) }));
    } catch (error) {
      // The tab's storage holds a few megabytes at most.
      zantik_page.say(`${name}: too large to carry over to a new start of the page ` +
                      `(${error.name}); play it with zantik --replay`);
      return;
    }
    if (!this.given) await this.store();
    window.location.reload();
  },

  // The recording played joins the kept runs, under a run's name of its
  // own (run-....zrp, or "kept-" and a number before it when that is
  // taken); false when it cannot be written.
  keep_given(FS) {
    const folder = zantik_storage.replays;
    let name = this.given.name.slice(this.given.name.lastIndexOf("/") + 1);
    if (!/^run-[0-9-]+\.zrp$/.test(name)) name = `run-kept-${Date.now()}.zrp`;
    try {
      if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
      if (FS.analyzePath(folder + name).exists) return true;
      FS.writeFile(folder + name, this.given.bytes);
    } catch (error) {
      return false;
    }
    this.given.kept = true;
    this.store();
    return true;
  },

  // Leaves a replay for a game of the player's (the address without its
  // ?replay=), or plays again.
  leave() {
    if (this.given) window.location.replace(window.location.pathname);
    else window.location.reload();
  },

  // Stores the stored folder's files under the site's lock of them (as a
  // save does), so that the run being recorded survives a closed page.
  store() {
    const FS = this.module.FS;
    const write = () => new Promise((resolve) => {
      zantik_storage.read_in(() => FS.syncfs(false, (error) => {
        if (error) console.warn("zantik: the recording could not be stored:", error);
        resolve();
      }));
    });
    return zantik_storage.under_lock(write);
  },
};
