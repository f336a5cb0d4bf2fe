// What the page's tests play: the keys as puppeteer names them, and a
// first game of known stones.
"use strict";

// Puppeteer's name of the key that types c.
function key_name(c) {
  return { " ": "Space", "\b": "Backspace", "\r": "Enter" }[c] || c;
}

// The key-down that types c, as the page's keyboard gives it.
function key_event(c) {
  if (c === " ") return { key: " ", code: "Space" };
  if (c === "\r") return { key: "Enter", code: "Enter" };
  if (c === "\b") return { key: "Backspace", code: "Backspace" };
  if (c === "+") return { key: "+", code: "Equal", shiftKey: true };
  if (/[0-9]/.test(c)) return { key: c, code: `Digit${c}` };
  return { key: c, code: `Key${c.toUpperCase()}` };
}

// A ranked first game of the five-block seed: five blocks side by side
// along the floor (two full rows), a pause in the middle so the page can
// type on without a race with the fall, "t", SPACE; then the name entry.
const ranked_game_keys = ["  44442442p", "p2662" + "66662t", " "];

// Seeds whose first five stones are all the 2 x 2 block (stone 5), with
// the generator's own rule: state = state * 1103515245 + 12345 (mod 2^32),
// choice = (state >> 16) & 0x7FFF, stone = choice % 7.
function five_block_seed() {
  for (let seed = 0; seed < 65536; seed++) {
    let state = BigInt(seed);
    let blocks = 0;
    for (; blocks < 5; blocks++) {
      state = (state * 1103515245n + 12345n) % 4294967296n;
      if (Number((state >> 16n) & 0x7fffn) % 7 !== 5) break;
    }
    if (blocks === 5) return seed;
  }
  throw new Error("no seed of five blocks");
}

module.exports = { key_name, key_event, ranked_game_keys, five_block_seed };
