// The game's folder, kept in the browser's storage (IndexedDB) between
// visits. It is read in before the game starts; every file the game puts
// in place (a save ends with a rename) is written back soon after.
"use strict";

const zantik_storage = {
  folder: "/zantik",
  syncing: false,
  again: false,
  saves: 0,  // completed write-backs, for the page's tests

  // Before main: mount the folder and read the stored files into it.
  mount(module) {
    const FS = module.FS;
    FS.mkdir(this.folder);
    FS.mount(FS.filesystems.IDBFS, {}, this.folder);
    module.addRunDependency("zantik-storage");
    FS.syncfs(true, (error) => {
      if (error) console.warn("zantik: the stored files could not be read:", error);
      // Every save ends with the rename of its new file into place.
      const rename = FS.rename;
      FS.rename = (from, to) => {
        rename(from, to);
        if (FS.lookupPath(to).path.startsWith(this.folder + "/")) this.write_back(FS);
      };
      module.removeRunDependency("zantik-storage");
    });
  },

  // One write-back at a time; a rename meanwhile asks for one more.
  write_back(FS) {
    if (this.syncing) {
      this.again = true;
      return;
    }
    this.syncing = true;
    FS.syncfs(false, (error) => {
      if (error) console.warn("zantik: the files could not be stored:", error);
      else this.saves++;
      this.syncing = false;
      if (this.again) {
        this.again = false;
        this.write_back(FS);
      }
    });
  },
};
