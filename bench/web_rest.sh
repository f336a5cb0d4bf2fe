#!/usr/bin/env bash
# The browser edition at rest: the whole headless Chromium's share of a
# core while the game waits for SPACE and during level-1 play
# (bench/web_rest.js). Builds the site and the test packages when missing.
# Run by hand.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
[ -f "$root_dir/build/web/site/zantik.wasm" ] || build_site >/dev/null
"$root_dir/tests/web/install.sh" "$root_dir/build/web-test"
NODE_PATH="$root_dir/build/web-test/node_modules" \
    node "$root_dir/bench/web_rest.js" "$root_dir/build/web/site"
