// The screen: on every animation frame where the machine's change counter
// moved, the 320 x 200 palette indices are shown through the 256 colour
// registers (each 6-bit intensity v as (v * 255 + 31) / 63).
"use strict";

const zantik_present = {
  canvas: null,
  context: null,
  image: null,
  pixels: null,      // the image's bytes as 32-bit words
  colours: new Uint32Array(256),
  shown_changes: -1,
  frames: 0,         // frames drawn, for the page's tests
  first_frame_ms: 0, // performance.now() of the first frame not all black
  on_frame: [],      // called after each frame drawn (tests)

  start(module, canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = this.context.createImageData(320, 200);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.screen_at = module._web_screen_address();
    this.registers_at = module._web_registers_address();
  },

  present(module) {
    const changes = module._web_changes();
    if (changes === this.shown_changes) return;
    this.shown_changes = changes;
    const heap = module.HEAPU8;
    const little_endian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
    for (let i = 0; i < 256; i++) {
      const at = this.registers_at + 3 * i;
      const r = this.intensity(heap[at]);
      const g = this.intensity(heap[at + 1]);
      const b = this.intensity(heap[at + 2]);
      this.colours[i] = little_endian
        ? (0xff000000 | (b << 16) | (g << 8) | r) >>> 0
        : ((r << 24) | (g << 16) | (b << 8) | 0xff) >>> 0;
    }
    const screen = heap.subarray(this.screen_at, this.screen_at + 320 * 200);
    let lit = false;
    for (let i = 0; i < 320 * 200; i++) {
      const colour = this.colours[screen[i]];
      this.pixels[i] = colour;
      lit = lit || (colour & 0x00ffffff) !== 0;
    }
    this.context.putImageData(this.image, 0, 0);
    this.frames++;
    if (lit && this.first_frame_ms === 0) this.first_frame_ms = performance.now();
    zantik_favicon.follow(this.image.data);
    for (const callback of this.on_frame) callback(this.image.data);
  },

  intensity(v) {
    return Math.floor(((v & 63) * 255 + 31) / 63);
  },
};
