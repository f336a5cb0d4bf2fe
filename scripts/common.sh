# Shared by ./play and ./run-tests: installs what is missing (as root, with
# apt-get; otherwise prints the exact command and stops) and builds.
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# ensure_packages PACKAGE...
ensure_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "zantik needs some Debian packages. Install them with:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
}

build_packages=(cmake make g++ pkg-config libpng-dev)

# Parallel jobs for builds and tests; ZANTIK_JOBS on a shared machine.
jobs=${ZANTIK_JOBS:-$(nproc)}

# configure_and_build BUILD_DIR CMAKE_ARGS...: its status is the first
# failing step's, also where the caller tests it.
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$root_dir" -B "$dir" "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}
