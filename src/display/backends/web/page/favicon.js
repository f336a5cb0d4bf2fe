// The page's icon: the emblem as the intro shows it (81 x 51 at 23,10),
// taken once the intro has faded in (no change there for 600 ms), scaled
// to 64 x 64 with its black made transparent.
"use strict";

const zantik_favicon = {
  size: 64,
  area: { x: 23, y: 10, width: 81, height: 51 },
  done: false,
  timer: 0,
  last: null,

  // On every frame drawn, until the icon is made.
  follow(rgba) {
    if (this.done) return;
    const area = this.emblem(rgba);
    if (this.last !== null && area.every((value, i) => value === this.last[i])) return;
    this.last = area;
    clearTimeout(this.timer);
    if (area.some((value, i) => i % 4 !== 3 && value !== 0)) {
      this.timer = setTimeout(() => this.make(area), 600);
    }
  },

  emblem(rgba) {
    const { x, y, width, height } = this.area;
    const area = new Uint8ClampedArray(width * height * 4);
    for (let row = 0; row < height; row++) {
      const from = ((y + row) * 320 + x) * 4;
      area.set(rgba.subarray(from, from + width * 4), row * width * 4);
    }
    return area;
  },

  make(area) {
    this.done = true;
    const { width, height } = this.area;
    for (let i = 0; i < area.length; i += 4) {
      if (area[i] === 0 && area[i + 1] === 0 && area[i + 2] === 0) area[i + 3] = 0;
    }
    const source = document.createElement("canvas");
    source.width = width;
    source.height = height;
    source.getContext("2d").putImageData(new ImageData(area, width, height), 0, 0);
    const icon = document.createElement("canvas");
    icon.width = icon.height = this.size;
    const context = icon.getContext("2d");
    const drawn = Math.round(this.size * height / width);
    context.drawImage(source, 0, (this.size - drawn) / 2, this.size, drawn);
    document.getElementById("icon").href = icon.toDataURL("image/png");
  },
};
