# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, so that std::thread and std::mutex work). Libraries come from the
# compiler's own folder and from the sysroot that scripts/build-win-deps
# makes (build/win-deps/sysroot, or ZANTIK_WIN_DEPS). Programs that the
# build runs (the art generator, the tests) run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zantik_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zantik_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zantik_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${zantik_mingw}-windres)
set(CMAKE_AR ${zantik_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${zantik_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{ZANTIK_WIN_DEPS})
  set(zantik_win_deps $ENV{ZANTIK_WIN_DEPS})
else()
  get_filename_component(zantik_win_deps ${CMAKE_CURRENT_LIST_DIR}/../build/win-deps/sysroot
                         ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${zantik_win_deps} /usr/${zantik_mingw})
set(CMAKE_PREFIX_PATH ${zantik_win_deps})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime and libraries: the programs need only Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# wine64 itself, not the wrapper, which asks for a 32-bit wine on every
# start; in the project's own wine prefix (build/wine) unless WINEPREFIX
# names another. cmake/wine_run shows wine's messages when a program fails.
find_program(ZANTIK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZANTIK_WINE)
  if(DEFINED ENV{WINEPREFIX})
    set(zantik_wine_prefix $ENV{WINEPREFIX})
  else()
    get_filename_component(zantik_wine_prefix ${CMAKE_CURRENT_LIST_DIR}/../build/wine ABSOLUTE)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${zantik_wine_prefix} ZANTIK_WINE=${ZANTIK_WINE}
      ${CMAKE_CURRENT_LIST_DIR}/wine_run)
endif()
