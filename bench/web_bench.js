// What the browser benchmarks share.
"use strict";

// The middle value (the upper of the two middle ones for an even count).
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

module.exports = { median };
