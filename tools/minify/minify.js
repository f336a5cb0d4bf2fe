// Minifies scripts and style sheets for the browser site:
//   node minify.js [--glue] IN OUT [IN OUT]...
// A style sheet (.css) loses its comments and the spaces around its
// braces, semicolons and line ends.
//   node minify.js --bundle PAGE_DIR SITE_DIR BUNDLE
// writes SITE_DIR/index.html with the scripts PAGE_DIR/index.html lists
// (in its order) as one minified SITE_DIR/BUNDLE, which gzips to less than
// the files apart, and SITE_DIR/isolation-worker.js, minified, keeping
// BUNDLE in their place among the files it keeps for a visit offline.
// Local names are shortened and dead code dropped. Names at the top level
// stay, as the page's scripts share them; with --glue (emscripten's
// zantik.js, which the page and the game's worker reach only through
// Module) they are shortened too, all but Module.
"use strict";

const fs = require("fs");
const { minify } = require("terser");

// terser's options for the page's scripts: names at the top level kept.
const page_options = { compress: { passes: 2 }, mangle: true };

function minify_style(source) {
  return source.replace(/\/\*[\s\S]*?\*\//g, "")
    .split("\n").map((line) => line.trim()).filter((line) => line !== "").join("\n")
    .replace(/\s*([{};])\s*/g, "$1");
}

// The page's scripts as one: index.html's <script src> lines of files of
// the page folder give way to one line for the bundle.
async function bundle(page_dir, site_dir, name) {
  const path = require("path");
  const html = fs.readFileSync(path.join(page_dir, "index.html"), "utf8");
  const tag = /<script src="([^"]+)"><\/script>\n?/g;
  const scripts = [...html.matchAll(tag)].map((match) => match[1])
    .filter((file) => fs.existsSync(path.join(page_dir, file)));
  const source = scripts.map((file) => fs.readFileSync(path.join(page_dir, file), "utf8")).join("\n");
  const result = await minify(source, page_options);
  fs.writeFileSync(path.join(site_dir, name), result.code);
  let first = true;
  fs.writeFileSync(path.join(site_dir, "index.html"), html.replace(tag, (line, file) => {
    if (!scripts.includes(file)) return line;
    if (!first) return "";
    first = false;
    return `<script src="${name}"></script>\n`;
  }));
  let worker = fs.readFileSync(path.join(page_dir, "isolation-worker.js"), "utf8");
  for (const file of scripts) worker = worker.replace(`"${file}",`, "");
  worker = worker.replace('"./",', `"./", "${name}",`);
  fs.writeFileSync(path.join(site_dir, "isolation-worker.js"),
                   (await minify(worker, page_options)).code);
}

async function main() {
  let args = process.argv.slice(2);
  if (args[0] === "--bundle") {
    await bundle(args[1], args[2], args[3]);
    return;
  }
  const glue = args[0] === "--glue";
  if (glue) args = args.slice(1);
  if (args.length === 0 || args.length % 2 !== 0) {
    throw new Error("usage: node minify.js [--glue] IN OUT [IN OUT]...");
  }
  const options = glue
    ? { compress: { passes: 2 }, mangle: { toplevel: true, reserved: ["Module"] }, toplevel: true }
    : page_options;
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
