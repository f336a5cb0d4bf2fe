// zantik-icon's PNG writer in the browser build (icon_png_node.cpp), run
// under node: the chunks IHDR, one IDAT of the rows (each with filter 0)
// deflated by node's zlib, and IEND. 0 when written, else -1.
mergeInto(LibraryManager.library, {
  write_png_with_node: function (path, rgba, width, height) {
    const fs = require("fs");
    const zlib = require("zlib");
    const crc_table = new Int32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crc_table[n] = c;
    }
    const crc = (bytes) => {
      let c = -1;
      for (const b of bytes) c = crc_table[(c ^ b) & 255] ^ (c >>> 8);
      return (c ^ -1) >>> 0;
    };
    const chunk = (type, data) => {
      const out = Buffer.alloc(12 + data.length);
      out.writeUInt32BE(data.length, 0);
      out.write(type, 4, "latin1");
      data.copy(out, 8);
      out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
      return out;
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;  // bits a channel
    header[9] = 6;  // red, green, blue, alpha
    const row_bytes = width * 4;
    const rows = Buffer.alloc((row_bytes + 1) * height);
    for (let y = 0; y < height; y++) {
      rows.set(HEAPU8.subarray(rgba + y * row_bytes, rgba + (y + 1) * row_bytes),
               y * (row_bytes + 1) + 1);
    }
    const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
                               chunk("IHDR", header),
                               chunk("IDAT", zlib.deflateSync(rows, { level: 9 })),
                               chunk("IEND", Buffer.alloc(0))]);
    try {
      fs.writeFileSync(UTF8ToString(path), png);
      return 0;
    } catch (error) {
      return -1;
    }
  },
});
