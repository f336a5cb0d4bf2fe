# Shared by ./play and ./run-tests: installs what is missing (as root, with
# apt-get; otherwise prints the exact command, with sudo or, where there is
# none, su, and stops) and builds.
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
        # A minimal Debian has no sudo; su asks for root's password.
        if command -v sudo >/dev/null 2>&1; then
            echo "  sudo apt-get install -y ${missing[*]}"
        else
            echo "  su -c 'apt-get install -y ${missing[*]}'"
        fi
        exit 1
    fi
}

build_packages=(cmake make ninja-build g++ pkg-config libpng-dev)
# The window and the Debian package: CPack finds the dependencies with
# dpkg-shlibdeps (dpkg-dev), the programs with file, and strips them.
package_packages=(libsdl2-dev dpkg-dev file binutils)

# Parallel jobs for builds and tests; ZANTIK_JOBS on a shared machine.
jobs=${ZANTIK_JOBS:-$(nproc 2>/dev/null || echo 2)}

# configure BUILD_DIR CMAKE_ARGS...: a new build folder uses Ninja; one
# made earlier keeps its generator.
configure() {
    local dir=$1
    shift
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$root_dir" -B "$dir" "${generator[@]}" "$@" >/dev/null
}

# configure_and_build BUILD_DIR CMAKE_ARGS...: its status is the first
# failing step's, also where the caller tests it.
configure_and_build() {
    local dir=$1
    shift
    configure "$dir" "$@" && cmake --build "$dir" -j "$jobs"
}

# The browser edition's site, built with Debian's emscripten into
# build/web/site.
web_packages=(cmake make emscripten)

build_site() {
    local dir="$root_dir/build/web"
    # emcc's tools need Debian's node modules, whichever node runs them.
    NODE_PATH=/usr/share/nodejs emcmake cmake -S "$root_dir" -B "$dir" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build "$dir" -j "$jobs"
}
