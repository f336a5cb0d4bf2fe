# Settings of the browser edition, read by the top-level CMakeLists.txt
# under emcmake. The game runs on a worker thread beside the page's own
# (shared memory), and program_stop is a C++ exception, thrown and caught
# as WebAssembly exceptions (smaller than emscripten's in JavaScript; every
# file includes wasm_catch_context.h first so that a catch works on the
# worker thread). Code is optimised for size, at link time across files,
# without run-time type information (nothing asks a type its name).
add_compile_options(-pthread -fwasm-exceptions -Oz -flto -fno-rtti
                    "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/wasm_catch_context.h")
add_link_options(-pthread -fwasm-exceptions)
set(ZANTIK_WINDOW OFF CACHE BOOL "" FORCE)
set(ZANTIK_TESTS OFF CACHE BOOL "" FORCE)
set(ZANTIK_BENCH OFF CACHE BOOL "" FORCE)
# The build runs zantik-art under node; today's node has wasm threads
# without the flag emcmake adds (and refuses it).
find_program(ZANTIK_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZANTIK_NODE} CACHE FILEPATH "runs the build's tools" FORCE)
# emcc's JavaScript optimiser needs Debian's node modules (acorn), which a
# node from elsewhere does not look in by itself.
set(ZANTIK_EMCC_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${ZANTIK_EMCC_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${ZANTIK_EMCC_ENV})
