#!/usr/bin/env bash
# The browser edition's figures: sizes of the site's files (raw and gzip)
# and page load to first frame in headless Chromium. Builds the site and
# the test packages when missing. Run by hand.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
[ -f "$root_dir/build/web/site/zantik.wasm" ] || build_site >/dev/null
"$root_dir/tests/web/install.sh" "$root_dir/build/web-test"
NODE_PATH="$root_dir/build/web-test/node_modules" \
    node "$root_dir/bench/web_report.js" "$root_dir/build/web/site"
