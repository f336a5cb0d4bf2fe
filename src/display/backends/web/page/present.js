// The screen: on every animation frame where the change counter of the
// frame the game's thread told the page of moved, its 320 x 200 palette
// indices are shown through its 256 colour registers (each 6-bit
// intensity v as (v * 255 + 31) / 63).
"use strict";

const zantik_present = {
  canvas: null,
  context: null,
  image: null,
  pixels: null,      // the image's bytes as 32-bit words
  colours: new Uint32Array(256),
  screen: new Uint8Array(320 * 200),  // the told frame, as copied
  registers: new Uint8Array(768),
  sequence: null,    // odd while the game's thread writes the told frame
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
    this.sequence = new Int32Array(module.HEAP32.buffer, module._web_told_sequence_address(), 1);
  },

  // Copies the told frame whole: taken again when the game's thread wrote
  // a new one meanwhile (it takes some tens of microseconds). Null when it
  // never stood still for 2 ms; an animation frame then tries again.
  copy_told(module) {
    const heap = module.HEAPU8;
    const give_up = performance.now() + 2;
    do {
      const before = Atomics.load(this.sequence, 0);
      if ((before & 1) !== 0) continue;
      this.registers.set(heap.subarray(this.registers_at, this.registers_at + 768));
      this.screen.set(heap.subarray(this.screen_at, this.screen_at + 320 * 200));
      const changes = module._web_changes();
      if (Atomics.load(this.sequence, 0) === before) return changes;
    } while (performance.now() < give_up);
    return null;
  },

  present(module) {
    if (module._web_changes() === this.shown_changes) return;
    const changes = this.copy_told(module);
    if (changes === null) {
      requestAnimationFrame(() => this.present(module));
      return;
    }
    this.shown_changes = changes;
    const little_endian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
    const registers = this.registers;
    for (let i = 0; i < 256; i++) {
      const r = this.intensity(registers[3 * i]);
      const g = this.intensity(registers[3 * i + 1]);
      const b = this.intensity(registers[3 * i + 2]);
      this.colours[i] = little_endian
        ? (0xff000000 | (b << 16) | (g << 8) | r) >>> 0
        : ((r << 24) | (g << 16) | (b << 8) | 0xff) >>> 0;
    }
    const screen = this.screen;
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
