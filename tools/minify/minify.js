// Minifies scripts and style sheets for the browser site:
//   node minify.js IN OUT [IN OUT]...
//   node minify.js --glue IN OUT [SCRIPT]...
// A style sheet (.css) loses its comments, the spaces around its braces,
// semicolons and line ends, and those after its colons and commas.
//   node minify.js --bundle PAGE_DIR SITE_DIR BUNDLE
// writes SITE_DIR/index.html with the scripts PAGE_DIR/index.html lists
// (in its order) as one minified SITE_DIR/BUNDLE, which gzips to less than
// the files apart, and SITE_DIR/isolation-worker.js, minified, keeping
// BUNDLE in their place among the files it keeps for a visit offline.
// Local names are shortened and dead code dropped. Names at the top level
// stay, as the page's scripts share them; with --glue (emscripten's
// zantik.js, which the page and the game's worker reach only through
// Module) they are shortened too, all but Module, and the parts of its
// runtime that neither it nor the SCRIPTs name are left out
// (drop_unnamed_parts).
"use strict";

const fs = require("fs");
const acorn = require("acorn");
const { minify } = require("terser");

// terser's options for the page's scripts: names at the top level kept.
const page_options = { compress: { passes: 2 }, mangle: true };

function minify_style(source) {
  return source.replace(/\/\*[\s\S]*?\*\//g, "")
    .split("\n").map((line) => line.trim()).filter((line) => line !== "").join("\n")
    .replace(/\s*([{};])\s*/g, "$1")
    .replace(/([:,])[ \t]+/g, "$1");
}

// The runtime's objects whose members are reached by name alone. The
// runtime keeps each whole (its file system with every call a program
// could make), so a member nothing names is dead weight.
const runtime_objects = ["FS", "MEMFS", "IDBFS", "TTY", "PATH", "PATH_FS", "SYSCALLS", "JSEvents"];

// Every way a name can be reached: .name, ["name"], or a string "name"
// that code may look up, in the glue or in the scripts that use it.
function name_count(text, name) {
  const pattern = new RegExp(`(\\.|["'])${name.replace(/\$/g, "\\$")}(?![\\w$])`, "g");
  return (text.match(pattern) || []).length;
}

// Refuses a glue, or a script using it, that reaches one of the objects by
// a computed name or walks its members: then "named nowhere" proves
// nothing, and the build stops rather than drop a part in use.
function check_reached_by_name(text, file) {
  const reaches_object = (node) =>
    (node.type === "Identifier" && runtime_objects.includes(node.name)) ||
    (node.type === "MemberExpression" && !node.computed &&
     runtime_objects.includes(node.property.name));
  const walk = (node) => {
    if (!node || typeof node.type !== "string") return;
    if (node.type === "MemberExpression" && node.computed && reaches_object(node.object) &&
        node.property.type !== "Literal")
      throw new Error(`${file}: a member of ${text.slice(node.object.start, node.object.end)} ` +
                      "is reached by a computed name");
    const walked = (node.type === "ForInStatement" || node.type === "ForOfStatement") &&
      reaches_object(node.right) && node.right;
    const taken_apart = ((node.type === "VariableDeclarator" && node.id.type === "ObjectPattern" &&
                          node.init && reaches_object(node.init) && node.init) ||
                         (node.type === "AssignmentExpression" && node.left.type === "ObjectPattern" &&
                          reaches_object(node.right) && node.right));
    if (walked || taken_apart) {
      const object = walked || taken_apart;
      throw new Error(`${file}: the members of ${text.slice(object.start, object.end)} are ` +
                      (walked ? "walked" : "taken apart"));
    }
    for (const key of Object.keys(node)) {
      const child = node[key];
      if (Array.isArray(child)) child.forEach(walk);
      else if (child && typeof child.type === "string") walk(child);
    }
  };
  walk(acorn.parse(text, { ecmaVersion: "latest" }));
}

// The glue without the runtime objects' members that nothing names and
// without the Module["X"] = ... exports of names no other code uses,
// round after round, as each cut can leave others unnamed (what they
// alone called then goes with terser's dead code).
function drop_unnamed_parts(glue, scripts) {
  check_reached_by_name(glue, "the glue");
  scripts.forEach((script) => check_reached_by_name(script.text, script.file));
  const others = scripts.map((script) => script.text).join("\n");
  for (;;) {
    const program = acorn.parse(glue, { ecmaVersion: "latest" });
    const text = glue + "\n" + others;
    const exports = new Map();
    const exported = (statement) => {
      const e = statement.type === "ExpressionStatement" && statement.expression;
      return e && e.type === "AssignmentExpression" && e.left.type === "MemberExpression" &&
        e.left.computed && e.left.object.name === "Module" && e.left.property.type === "Literal"
        ? e.left.property.value : null;
    };
    for (const statement of program.body) {
      const name = exported(statement);
      if (name !== null) exports.set(name, (exports.get(name) || 0) + 1);
    }
    const cuts = [];
    for (const statement of program.body) {
      const name = exported(statement);
      if (name !== null && name_count(text, name) === exports.get(name))
        cuts.push([statement.start, statement.end, ""]);
      if (statement.type !== "VariableDeclaration") continue;
      for (const declaration of statement.declarations) {
        if (declaration.id.type !== "Identifier" || !runtime_objects.includes(declaration.id.name) ||
            !declaration.init || declaration.init.type !== "ObjectExpression")
          continue;
        const members = declaration.init.properties;
        const kept = members.filter((member) => {
          if (member.type !== "Property" || member.computed) return true;
          const key = member.key.type === "Identifier" ? member.key.name : member.key.value;
          const own = member.key.type === "Literal" ? 1 : 0;  // "key": counts itself
          return typeof key !== "string" || name_count(text, key) > own;
        });
        if (kept.length < members.length)
          cuts.push([declaration.init.start, declaration.init.end,
                     `{${kept.map((member) => glue.slice(member.start, member.end)).join(",")}}`]);
      }
    }
    if (cuts.length === 0) return glue;
    cuts.sort((a, b) => b[0] - a[0]);
    for (const [start, end, replacement] of cuts)
      glue = glue.slice(0, start) + replacement + glue.slice(end);
  }
}

// The page without its comments and the spaces that begin its lines (it
// holds no <pre> or <textarea>, where they would count).
function minify_page(html) {
  if (/<(pre|textarea)\b/.test(html)) throw new Error("index.html: a <pre> or <textarea>");
  return html.replace(/<!--[\s\S]*?-->\n?/g, "").replace(/^[ \t]+/gm, "");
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
  const page = html.replace(tag, (line, file) => {
    if (!scripts.includes(file)) return line;
    if (!first) return "";
    first = false;
    return `<script src="${name}"></script>\n`;
  });
  fs.writeFileSync(path.join(site_dir, "index.html"), minify_page(page));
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
  if (args[0] === "--glue") {
    if (args.length < 3) throw new Error("usage: node minify.js --glue IN OUT [SCRIPT]...");
    const scripts = args.slice(3).map((file) => ({ file, text: fs.readFileSync(file, "utf8") }));
    const glue = drop_unnamed_parts(fs.readFileSync(args[1], "utf8"), scripts);
    const options = {
      compress: { passes: 2 }, mangle: { toplevel: true, reserved: ["Module"] }, toplevel: true,
    };
    fs.writeFileSync(args[2], (await minify(glue, options)).code);
    return;
  }
  if (args.length === 0 || args.length % 2 !== 0) {
    throw new Error("usage: node minify.js IN OUT [IN OUT]...");
  }
  for (let i = 0; i < args.length; i += 2) {
    const source = fs.readFileSync(args[i], "utf8");
    if (args[i].endsWith(".css")) {
      fs.writeFileSync(args[i + 1], minify_style(source));
      continue;
    }
    const result = await minify(source, page_options);
    fs.writeFileSync(args[i + 1], result.code);
  }
}

main().catch((error) => {
  console.error(`minify: ${error.message}`);
  process.exit(1);
});
