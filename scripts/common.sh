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

# python3 and binutils' nm: the test of the calls between source files.
build_packages=(cmake make ninja-build g++ pkg-config libpng-dev python3 binutils)
# The window and the Debian package: CPack finds the dependencies with
# dpkg-shlibdeps (dpkg-dev), the programs with file, and strips them. The
# window asks a Wayland desktop itself for its keyboard (libwayland-dev).
package_packages=(libsdl2-dev libwayland-dev dpkg-dev file binutils)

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

windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 dpkg-dev)
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# start_wine: the project's own wine prefix (build/wine, or WINEPREFIX),
# made once, and a wineserver that stays while the Windows builds and
# tests run. Started before any build, with its output to /dev/null, so
# that no background wine service holds a build's pipes open. False when
# wine cannot start here.
start_wine() {
    export WINEPREFIX=${WINEPREFIX:-$root_dir/build/wine} WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Making the wine prefix $WINEPREFIX"
        mkdir -p "$(dirname "$WINEPREFIX")"
        timeout -k 5 300 "$wine64" wineboot -i >/dev/null 2>&1 </dev/null || return 1
        # The server that made it lingers: let it go, for a persistent one.
        timeout -k 5 60 "$wineserver" -w >/dev/null 2>&1 </dev/null
    fi
    # Fails where a server of the prefix runs already; that one serves too.
    "$wineserver" -p >/dev/null 2>&1 </dev/null || true
    timeout -k 5 120 "$wine64" cmd /c exit 0 >/dev/null 2>&1 </dev/null
}

# stop_wine: ends the prefix's wine processes.
stop_wine() {
    "$wineserver" -k >/dev/null 2>&1 </dev/null || true
}

# configure_windows BUILD_DIR CMAKE_ARGS...: a cross-build for Windows
# against the sysroot of scripts/build-win-deps (in ZANTIK_WIN_DEPS_DIR
# when that names another place for it).
configure_windows() {
    local dir=$1
    shift
    export ZANTIK_WIN_DEPS=${ZANTIK_WIN_DEPS:-${ZANTIK_WIN_DEPS_DIR:-$root_dir/build/win-deps}/sysroot}
    configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$root_dir/cmake/mingw-w64.cmake" "$@"
}
