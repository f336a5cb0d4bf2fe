// The game's folder, kept in the browser's storage (IndexedDB) between
// visits and shared by every tab of the site. It is read in before the
// game starts. A save holds the site's lock of the stored files (the
// browser's locks API, one lock for all tabs): taking it reads in what
// another tab stored since; giving it back stores this tab's files, the
// whole save at once (when it put a file in place).
"use strict";

const zantik_storage = {
  folder: "/zantik",
  replays: "/zantik/replays/",
  removed_run: () => false,  // replay.js: a stored run this tab removed
  lock_name: "zantik-files",
  FS: null,
  state: "free",     // free, waiting, held, storing
  give_back: null,   // ends the held lock
  withdrawn: false,  // a waiting try the game gave up
  changed: false,    // a file put in place under the lock (a save ends so)
  syncing: false,    // a write-back under way (tests)
  saves: 0,          // completed write-backs, for the page's tests
  pending: false,    // a write-back failed: this tab's files wait to be stored
  retry_ms: 3000,

  // Before main: mount the folder and read the stored files into it.
  mount(module) {
    const FS = module.FS;
    this.FS = FS;
    FS.mkdir(this.folder);
    FS.mount(FS.filesystems.IDBFS, {}, this.folder);
    module.addRunDependency("zantik-storage");
    FS.syncfs(true, (error) => {
      if (error) console.warn("zantik: the stored files could not be read:", error);
      const rename = FS.rename;
      FS.rename = (from, to) => {
        rename(from, to);
        if (FS.lookupPath(to).path.startsWith(this.folder + "/")) this.changed = true;
      };
      module.removeRunDependency("zantik-storage");
    });
  },

  // For the game's thread, on the page's: 1 once this tab holds the lock
  // and has read in the stored files, else 0 (the game tries again).
  try_lock() {
    if (this.state === "held") return 1;
    if (this.state === "waiting") {
      this.withdrawn = false;
      return 0;
    }
    if (this.state !== "free") return 0;
    this.state = "waiting";
    this.withdrawn = false;
    const held = (give_back) => {
      if (this.withdrawn) {
        this.state = "free";
        give_back();
        return;
      }
      this.read_in(() => {
        this.give_back = give_back;
        this.state = "held";
      });
    };
    this.under_lock(() => new Promise(held));
    return 0;
  },

  // Runs hold() while this tab holds the site's lock of the stored files,
  // until the promise it returns settles; without the locks API, at once
  // (only this tab's own order). Returns the promise of that.
  under_lock(hold) {
    if (!navigator.locks) return hold();
    return navigator.locks.request(this.lock_name, hold);
  },

  // The save is done: its files are stored, then the lock given back. A
  // try still waiting is withdrawn.
  release() {
    if (this.state === "waiting") {
      this.withdrawn = true;
      return;
    }
    if (this.state !== "held") return;
    const give_back = this.give_back;
    this.give_back = null;
    if (!this.changed) {
      this.state = "free";
      give_back();
      return;
    }
    this.changed = false;
    this.state = "storing";
    this.syncing = true;
    this.write_back(() => {
      this.syncing = false;
      this.state = "free";
      give_back();
    });
  },

  // The page's own change of a stored file (the settings panel): under the
  // lock, what other tabs stored is read in, work() changes this tab's
  // copy, and the folder is stored as a save's is; stored() follows.
  with_lock(work, stored) {
    const run = () => new Promise((done) => {
      this.read_in(() => {
        work();
        this.write_back(() => {
          stored();
          done();
        });
      });
    });
    this.under_lock(run);
  },

  // Stores this tab's files. A failure (the quota used up, the site's data
  // cleared meanwhile) is told on the page; the files stay pending here and
  // are stored again every retry_ms, with the database opened anew, until
  // the browser takes them.
  write_back(done) {
    this.FS.syncfs(false, (error) => {
      if (error) {
        this.store_failed(error);
      } else {
        this.saves++;
        if (this.pending) {
          this.pending = false;
          zantik_page.say("The top ten is stored again.");
        }
      }
      done();
    });
  },

  store_failed(error) {
    console.warn("zantik: the files could not be stored:", error);
    // A closed or deleted database is opened anew at the next try.
    delete this.FS.filesystems.IDBFS.dbs[this.folder];
    const first = !this.pending;
    this.pending = true;
    zantik_page.say("The top ten could not be stored in this browser " +
                    `(${(error && (error.name || error.message)) || error}); it is kept ` +
                    "in this page and stored as soon as the browser lets it: keep the page " +
                    "open, and free some of the browser's storage if it is full.");
    if (first) this.retry();
  },

  // Under the site's lock, as a save: this tab's pending files stored.
  retry() {
    setTimeout(() => {
      if (!this.pending) return;
      const attempt = () => new Promise((resolve) => this.write_back(() => {
        if (this.pending) this.retry();
        resolve();
      }));
      this.under_lock(attempt);
    }, this.retry_ms);
  },

  // Reads in every stored file that differs from this tab's copy, as the
  // file system's own read does, but keeps the files not stored yet (the
  // art before the first save) and this tab's copies of the recordings.
  read_in(done) {
    const FS = this.FS;
    const IDBFS = FS.filesystems.IDBFS;
    const mount = FS.lookupPath(this.folder).node.mount;
    const finish = (error) => {
      if (error) console.warn("zantik: the stored files could not be read:", error);
      done();
    };
    IDBFS.getLocalSet(mount, (error, local) => {
      if (error) return finish(error);
      IDBFS.getRemoteSet(mount, (error, remote) => {
        if (error) return finish(error);
        for (const path of Object.keys(local.entries)) {
          if (!(path in remote.entries)) delete local.entries[path];
          // A recording this tab has is its own (being written) or the same.
          else if (path.startsWith(this.replays)) {
            delete local.entries[path];
            delete remote.entries[path];
          }
        }
        // A recording this tab's start removed (no longer kept) stays removed.
        for (const path of Object.keys(remote.entries)) {
          if (!(path in local.entries) && this.removed_run(path)) delete remote.entries[path];
        }
        IDBFS.reconcile(remote, local, finish);
      });
    });
  },
};
