// Minifies scripts and style sheets for the browser site:
//   node minify.js [--glue] IN OUT [IN OUT]...
// A style sheet (.css) loses its comments and the spaces around its
// braces, semicolons and line ends.
// Local names are shortened and dead code dropped. Names at the top level
// stay, as the page's scripts share them; with --glue (emscripten's
// zantik.js, which the page and the game's worker reach only through
// Module) they are shortened too, all but Module.
"use strict";

const fs = require("fs");
const { minify } = require("terser");

function minify_style(source) {
  return source.replace(/\/\*[\s\S]*?\*\//g, "")
    .split("\n").map((line) => line.trim()).filter((line) => line !== "").join("\n")
    .replace(/\s*([{};])\s*/g, "$1");
}

async function main() {
  let args = process.argv.slice(2);
  const glue = args[0] === "--glue";
  if (glue) args = args.slice(1);
  if (args.length === 0 || args.length % 2 !== 0) {
    throw new Error("usage: node minify.js [--glue] IN OUT [IN OUT]...");
  }
  const options = glue
    ? { compress: { passes: 2 }, mangle: { toplevel: true, reserved: ["Module"] }, toplevel: true }
    : { compress: { passes: 2 }, mangle: true };
  for (let i = 0; i < args.length; i += 2) {
    const source = fs.readFileSync(args[i], "utf8");
    if (args[i].endsWith(".css")) {
      fs.writeFileSync(args[i + 1], minify_style(source));
      continue;
    }
    const result = await minify(source, options);
    fs.writeFileSync(args[i + 1], result.code);
  }
}

main().catch((error) => {
  console.error(`minify: ${error.message}`);
  process.exit(1);
});
