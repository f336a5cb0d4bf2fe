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

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zantik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zantik-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
