#!/usr/bin/env bash
# The page's answer to a key beside a bare page's (bench/web_keys.js).
# Builds the site and the test packages when missing. Run by hand.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
[ -f "$root_dir/build/web/site/zantik.wasm" ] || build_site >/dev/null
"$root_dir/tests/web/install.sh" "$root_dir/build/web-test"
NODE_PATH="$root_dir/build/web-test/node_modules" \
    node "$root_dir/bench/web_keys.js" "$root_dir/build/web/site"
