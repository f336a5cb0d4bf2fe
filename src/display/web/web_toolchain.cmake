# Settings of the browser edition, read by the top-level CMakeLists.txt
# under emcmake. The game runs on a worker thread beside the page's own
# (shared memory), and program_stop is a C++ exception.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
set(ZANTIK_WINDOW OFF CACHE BOOL "" FORCE)
set(ZANTIK_TESTS OFF CACHE BOOL "" FORCE)
set(ZANTIK_BENCH OFF CACHE BOOL "" FORCE)
# The build runs zantik-art under node; today's node has wasm threads
# without the flag emcmake adds (and refuses it).
find_program(ZANTIK_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZANTIK_NODE} CACHE FILEPATH "runs the build's tools" FORCE)
