# The Windows zip: zantik.exe and zantik-pic.exe (linked statically: they
# need only Windows' own DLLs), the generated art beside them, and a
# README in Windows line endings. `cpack` in a Windows build folder makes
# zantik-<version>-win64.zip.
install(TARGETS zantik zantik-pic RUNTIME DESTINATION .)
install(DIRECTORY ${ZANTIK_GAME_DIR}/ DESTINATION .
        FILES_MATCHING PATTERN "*.pic" PATTERN "*.pal")

set(ZANTIK_VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-readme.txt
               ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)

# The licence, and the notices of the libraries linked into the programs
# (packaging/notices, copied from Debian's packages by scripts/copy-notices).
# Text in Windows line endings, written as it is.
function(zantik_write_windows_text path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path} "${text}")
endfunction()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE zantik_licence)
zantik_write_windows_text(${CMAKE_BINARY_DIR}/packaging/LICENSE.txt "${zantik_licence}")
set(zantik_notices "The programs zantik.exe and zantik-pic.exe hold these libraries, linked in:\n"
                   "SDL2, libpng, zlib and the mingw-w64 runtime. Their notices follow.\n")
foreach(notice sdl2 libpng zlib mingw-w64)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/notices/${notice}.txt text)
  string(APPEND zantik_notices "\n========================================================================\n\n"
         "${text}")
endforeach()
zantik_write_windows_text(${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt "${zantik_notices}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt
              ${CMAKE_BINARY_DIR}/packaging/THIRD-PARTY-NOTICES.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zantik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zantik-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
