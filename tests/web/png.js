// Reads the headless runner's shots: 8-bit indexed PNGs (IHDR, PLTE,
// IDAT), written without interlacing. Gives the picture as RGBA bytes, the
// palette applied, as a canvas holds it.
"use strict";

const zlib = require("zlib");

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

function read_indexed_png(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  signature.forEach((value, i) => {
    if (bytes[i] !== value) throw new Error("not a PNG file");
  });
  let width = 0, height = 0, palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0)
        throw new Error("not an 8-bit indexed PNG without interlacing");
    } else if (type === "PLTE") {
      palette = body;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  if (!palette) throw new Error("no palette");
  const raw = zlib.inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  const previous = new Uint8Array(width);
  const row = new Uint8Array(width);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; x++) {
      const a = x > 0 ? row[x - 1] : 0;
      const b = previous[x];
      const c = x > 0 ? previous[x - 1] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      if (predictor === undefined) throw new Error(`unknown filter ${filter}`);
      row[x] = (line[x] + predictor) & 255;
    }
    indices.set(row, y * width);
    previous.set(row);
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const entry = indices[i] * 3;
    rgba[4 * i] = palette[entry];
    rgba[4 * i + 1] = palette[entry + 1];
    rgba[4 * i + 2] = palette[entry + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width, height, indices, rgba };
}

module.exports = { read_indexed_png };
