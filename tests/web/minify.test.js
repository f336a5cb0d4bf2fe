// The build's trimming of emscripten's glue (tools/minify, --glue): a
// member of the runtime's objects, or a Module export, that neither the
// glue nor the page's scripts name is left out, what they name stays, and
// a glue or script that reaches those objects by a computed name or walks
// them stops the build. Needs the minifier the site's build installed
// (ZANTIK_SITE/../minify).
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const vm = require("vm");

const minify = path.join(__dirname, "../../tools/minify/minify.js");
const modules = path.join(process.env.ZANTIK_SITE || "", "..", "minify", "node_modules");

// Minifies GLUE with the page SCRIPTS beside it; gives the status, the
// output (or null) and the error text.
function trim(glue, scripts = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zantik-minify-"));
  try {
    fs.writeFileSync(path.join(dir, "glue.js"), glue);
    const names = scripts.map((text, i) => {
      const name = path.join(dir, `page${i}.js`);
      fs.writeFileSync(name, text);
      return name;
    });
    const run = spawnSync(process.execPath,
                          [minify, "--glue", path.join(dir, "glue.js"), path.join(dir, "out.js"),
                           ...names],
                          { env: { ...process.env, NODE_PATH: modules }, encoding: "utf8" });
    const out = path.join(dir, "out.js");
    return { status: run.status, code: fs.existsSync(out) ? fs.readFileSync(out, "utf8") : null,
             error: run.stderr };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A runtime in the glue's shape: FS with members that call each other,
// exported whole and member by member; the page reaches it through Module.
const glue = `
var Module = typeof Module != "undefined" ? Module : {};
var FS = {
  readFile: function(path) { return FS.lookup(path) + "!"; },
  lookup: function(path) { return "found " + path; },
  createLazyFile: function(path) { return FS.forceLoad(path) + FS.lookup(path); },
  forceLoad: function(path) { return "lazy " + path; },
  "quoted": function() { return FS.helper(); },
  helper: function() { return "the answer"; },
};
var TTY = { init: function() { return "tty"; }, shutdown: function() { return "off"; } };
function own_use() { return TTY.init(); }
Module["FS"] = FS;
Module["FS_createLazyFile"] = FS.createLazyFile;
Module["FS_createLazyFile"] = FS.createLazyFile;
Module["ran"] = own_use();
`;
const page = `function page_read(module) { return module.FS.readFile("/a") + module["ran"]; }`;

test("the glue keeps what it or the page names and drops the rest", { skip: !fs.existsSync(modules) && "no minifier built" }, () => {
  const result = trim(glue, [page]);
  assert.equal(result.status, 0, result.error);
  // Still runs, and gives the page what it asks for.
  const context = vm.createContext({});
  vm.runInContext(result.code + "\n" + page + "\nvar answer = page_read(Module);", context);
  assert.equal(vm.runInContext("answer", context), "found /a!tty");
  for (const kept of ["readFile", "lookup"]) assert.match(result.code, new RegExp(kept));
  for (const dropped of ["createLazyFile", "forceLoad", "lazy ", "FS_createLazyFile", "shutdown",
                         "quoted", "helper", "the answer"])
    assert.doesNotMatch(result.code, new RegExp(dropped), dropped);
  // A member the page names by a string stays, with what it calls.
  const by_string = trim(glue, [page, `var wanted = "createLazyFile";`]);
  assert.equal(by_string.status, 0, by_string.error);
  assert.match(by_string.code, /lazy /);
});

test("a computed name or a walk over the runtime's objects stops the build", { skip: !fs.existsSync(modules) && "no minifier built" }, () => {
  const cases = [
    { glue: glue + "var name = 'look' + 'up'; FS[name]('/b');", why: /computed name/ },
    { glue, scripts: [page, "function f(module, n) { return module.FS[n]; }"], why: /computed name/ },
    { glue: glue + "for (var key in FS) console.log(key);", why: /walked/ },
    { glue, scripts: [page, "const { lookup } = Module.FS;"], why: /taken apart/ },
  ];
  for (const c of cases) {
    const result = trim(c.glue, c.scripts || [page]);
    assert.notEqual(result.status, 0, `built: ${c.why}`);
    assert.match(result.error, c.why);
  }
});
