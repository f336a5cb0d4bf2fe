#!/usr/bin/env bash
# ./play hands its arguments to the game as they are, and starts it from
# the folder it was started in, so that a file named relative to there is
# found. ./play runs in a scratch copy of the project whose common.sh
# builds nothing and whose game is a stand-in printing what it was given.
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

mkdir -p "$scratch/project/scripts" "$scratch/project/build/play" "$scratch/here"
cp "$source_dir/play" "$scratch/project/play"
cat >"$scratch/project/scripts/common.sh" <<'STUB'
root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_packages=()
ensure_packages() { :; }
configure_and_build() { :; }
STUB
cat >"$scratch/project/build/play/zantik" <<'STUB'
#!/usr/bin/env bash
echo "in $(pwd)"
for argument in "$@"; do echo "[$argument]"; done
STUB
chmod +x "$scratch/project/play" "$scratch/project/build/play/zantik"

source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"

here=$(cd "$scratch/here" && pwd)
expect "no arguments" "$(cd "$here" && ../project/play)" "in $here"
expect "--replays" "$(cd "$here" && ../project/play --replays)" "in $here
[--replays]"
expect "--replay with a file name holding a space" \
    "$(cd "$here" && ../project/play --replay 'my run.zrp')" "in $here
[--replay]
[my run.zrp]"
exit $status
