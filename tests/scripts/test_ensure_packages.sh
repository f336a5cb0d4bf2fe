#!/usr/bin/env bash
# ensure_packages run as an ordinary user: the line it prints installs the
# missing packages with sudo where there is sudo, and with su where there
# is none (a minimal Debian). The account is made ordinary by a stand-in
# for id; the programs found are only those of a scratch folder.
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

mkdir "$scratch/bin"
for tool in dpkg-query grep dirname; do
    ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done

# run_as_user WITH_SUDO: the output and status of ensure_packages for two
# packages that are not installed.
run_as_user() {
    rm -f "$scratch/bin/sudo"
    if [ "$1" = yes ]; then
        printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/sudo"
        chmod +x "$scratch/bin/sudo"
    fi
    PATH="$scratch/bin" "$BASH" -c '
        source "$1/scripts/common.sh"
        id() { echo 1000; }
        ensure_packages zantik-missing-one zantik-missing-two
        echo "went on"' _ "$source_dir" 2>&1
    echo "status $?"
}

source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"

heading="zantik needs some Debian packages. Install them with:"
expect "with sudo" "$(run_as_user yes)" \
    "$heading
  sudo apt-get install -y zantik-missing-one zantik-missing-two
status 1"
expect "without sudo" "$(run_as_user no)" \
    "$heading
  su -c 'apt-get install -y zantik-missing-one zantik-missing-two'
status 1"
exit $status
