// The game's art (palette and pictures), fetched as one file beside the
// game: zantik.data, a line of JSON naming each file and its size, then
// their bytes in that order. It is put into /art before main, which copies
// it into the game's folder.
"use strict";

const zantik_art = {
  folder: "/art",
  fetched: null,

  // Starts the download at once, so that it runs beside the game's own.
  fetch() {
    this.fetched = fetch("zantik.data").then((answer) => {
      if (!answer.ok) throw new Error(`${answer.status} ${answer.statusText}`);
      return answer.arrayBuffer();
    });
    this.fetched.catch(() => {});  // told by put
  },

  // Before main: the files, once they are here. Without them main does not
  // run, and failed says why.
  put(module, failed) {
    module.addRunDependency("zantik-art");
    this.fetched.then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const end = bytes.indexOf(10);
      const files = JSON.parse(new TextDecoder().decode(bytes.subarray(0, end)));
      let at = end + 1;
      const parts = files.map(([name, size]) => {
        const part = [name, bytes.subarray(at, at + size)];
        at += size;
        return part;
      });
      if (at !== bytes.length) throw new Error("the file is cut short or too long");
      module.FS.mkdir(this.folder);
      for (const [name, part] of parts) module.FS.writeFile(`${this.folder}/${name}`, part);
      module.removeRunDependency("zantik-art");
    }).catch((error) => failed(error));
  },
};
