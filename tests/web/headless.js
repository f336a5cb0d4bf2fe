// Runs zantik-headless (the native build's) with a key script and reads
// back its shots and files: what the page must show at the same moments.
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { read_indexed_png } = require("./png.js");

// A fresh game folder holding the art of the native build.
function game_folder(art_dir) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zantik-web-game-"));
  for (const name of fs.readdirSync(art_dir)) {
    if (/\.(pal|pic)$/.test(name)) fs.copyFileSync(path.join(art_dir, name), path.join(dir, name));
  }
  return dir;
}

// Plays script in dir; returns the named shots (RGBA), the log lines and
// the exit status.
function play_headless(program, dir, script, start_time) {
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), "zantik-web-shots-"));
  const log = path.join(shots, "log.txt");
  const run = spawnSync(program, ["--dir", dir, "--keys", "-", "--shots", shots, "--log", log,
                                  "--start-time", String(start_time)],
                        { input: script, timeout: 120000 });
  const pictures = {};
  for (const name of fs.readdirSync(shots)) {
    if (name.endsWith(".png")) {
      pictures[name.slice(0, -4)] = read_indexed_png(fs.readFileSync(path.join(shots, name)));
    }
  }
  const lines = fs.existsSync(log) ? fs.readFileSync(log, "utf8").trim().split("\n") : [];
  fs.rmSync(shots, { recursive: true, force: true });
  return { status: run.status, error: run.error, stderr: String(run.stderr), pictures, lines };
}

module.exports = { game_folder, play_headless };
