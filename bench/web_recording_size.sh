#!/usr/bin/env bash
# The size of the browser's recording of a ten-minute run
# (bench/web_recording_size.js). Builds the site and the test packages
# when missing. Run by hand; it takes about eleven minutes.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
[ -f "$root_dir/build/web/site/zantik.wasm" ] || build_site >/dev/null
"$root_dir/tests/web/install.sh" "$root_dir/build/web-test"
NODE_PATH="$root_dir/build/web-test/node_modules" \
    node "$root_dir/bench/web_recording_size.js" "$root_dir/build/web/site"
