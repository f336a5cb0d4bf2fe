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
# libgif-dev: the clips (zantik-headless --gif, the window's F10).
build_packages=(cmake make ninja-build g++ pkg-config libpng-dev libgif-dev python3 binutils)
# The window and the Debian package: CPack finds the dependencies with
# dpkg-shlibdeps (dpkg-dev), the programs with file, and strips them. The
# window asks a Wayland desktop itself for its keyboard (libwayland-dev).
package_packages=(libsdl2-dev libwayland-dev dpkg-dev file binutils)

# Parallel jobs for builds and tests; ZANTIK_JOBS on a shared machine.
jobs=${ZANTIK_JOBS:-$(nproc 2>/dev/null || echo 2)}

# ccache's launcher where ccache is installed: a build again after a
# change, or in another build folder of this checkout, compiles only what
# changed. Paths below the checkout count relative to it, and the build
# folder (which -g would add) not at all, so that the folders share hits;
# the sources' own paths in the debug information stay those of this
# checkout.
compiler_launcher=()
if command -v ccache >/dev/null 2>&1; then
    compiler_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root_dir} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
fi

# configure BUILD_DIR CMAKE_ARGS...: a new build folder uses Ninja; one
# made earlier keeps its generator.
configure() {
    local dir=$1
    shift
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$root_dir" -B "$dir" "${generator[@]}" "${compiler_launcher[@]}" "$@" >/dev/null
}

# configure_and_build BUILD_DIR CMAKE_ARGS...: its status is the first
# failing step's, also where the caller tests it.
configure_and_build() {
    local dir=$1
    shift
    configure "$dir" "$@" && cmake --build "$dir" -j "$jobs"
}

# The browser edition's site, built with Debian's emscripten into
# build/web/site. npm installs the browser tests' puppeteer-core: Debian's
# nodejs comes without it (the npm package), a node of another packager
# may bring its own and refuse Debian's.
web_packages=(cmake make emscripten)

# ensure_npm: npm, from Debian's package where no npm is there yet.
ensure_npm() {
    command -v npm >/dev/null 2>&1 || ensure_packages npm
}

build_site() {
    local dir="$root_dir/build/web"
    # The build minifies the page's scripts with terser from npm
    # (tools/minify).
    ensure_npm || return 1
    # emcc's tools need Debian's node modules, whichever node runs them.
    NODE_PATH=/usr/share/nodejs emcmake cmake -S "$root_dir" -B "$dir" \
        "${compiler_launcher[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null &&
        cmake --build "$dir" -j "$jobs"
}

windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 dpkg-dev)
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# wine_step SECONDS COMMAND...: one step of starting wine, with wine's
# messages kept in $WINEPREFIX.log and shown when the step fails or does
# not end within SECONDS.
wine_step() {
    local seconds=$1 status=0
    shift
    echo "== $*" >>"$WINEPREFIX.log"
    WINEDEBUG=err+all,fixme-all timeout -k 5 "$seconds" "$@" >>"$WINEPREFIX.log" 2>&1 </dev/null ||
        status=$?
    if [ "$status" -ne 0 ]; then
        echo "wine: '$*' ended with status $status$([ "$status" -ne 124 ] ||
            echo " (not done in $seconds s)"); wine's messages ($WINEPREFIX.log):" >&2
        tail -n 40 "$WINEPREFIX.log" >&2
    fi
    return "$status"
}

# start_wine: the project's own wine prefix (build/wine, or WINEPREFIX),
# made once, and a wineserver that stays while the Windows builds and
# tests run. Started before any build, with its output kept aside, so
# that no background wine service holds a build's pipes open. False, with
# wine's messages, when wine cannot start here.
#
# A new prefix is complete only once the server that made it has ended:
# wineboot returns while the programs it started (the services, the
# offers to install Mono and Gecko) still run and the registry is not yet
# saved; a program started then meets a prefix half made. So the making
# waits for that server's end, refuses Mono's and Gecko's installers
# (nothing here needs them), and marks the prefix done only after. The
# project's own prefix without the mark is made anew; a WINEPREFIX from
# outside that has a registry is used as it is.
start_wine() {
    local own=$root_dir/build/wine
    export WINEPREFIX=${WINEPREFIX:-$own} WINEDEBUG=-all
    mkdir -p "$(dirname "$WINEPREFIX")"
    if [ ! -f "$WINEPREFIX/zantik-prefix-made" ] &&
        { [ "$WINEPREFIX" = "$own" ] || [ ! -f "$WINEPREFIX/system.reg" ]; }; then
        echo "Making the wine prefix $WINEPREFIX"
        if [ "$WINEPREFIX" = "$own" ]; then
            "$wineserver" -k >/dev/null 2>&1 </dev/null || true
            rm -rf "$WINEPREFIX"
        fi
        : >"$WINEPREFIX.log"
        WINEDLLOVERRIDES="mscoree,mshtml=" wine_step 300 "$wine64" wineboot -i || return 1
        wine_step 300 "$wineserver" -w || return 1
        touch "$WINEPREFIX/zantik-prefix-made"
    fi
    # Fails where a server of the prefix runs already; that one serves too.
    "$wineserver" -p >/dev/null 2>&1 </dev/null || true
    # The first program of a server starts the prefix's services and waits
    # for them: a program started after this one finds them running.
    wine_step 120 "$wine64" cmd /c exit 0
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
