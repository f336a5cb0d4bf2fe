# The Debian package, built by CPack (`cpack` in a build folder, or
# ./package): zantik_<version>_amd64.deb, installed under /usr, its
# dependencies found by dpkg-shlibdeps from the programs themselves.
set(ZANTIK_PACKAGE_MAINTAINER "zantik developers <zantik-developers@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: Name <address>")

# CPack would build everything first; ./package and the tests build first
# themselves, and a test's package must not rebuild the tree it runs from.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zantik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZANTIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZANTIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's title bar and border on Wayland desktops that leave them to
# the program (drawn by SDL through libdecor and this plugin).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "falling-stone puzzle game
Stones fall into a well one after another. Move and turn each one as it
falls; a row filled from wall to wall is taken away, and every ten rows
the stones fall faster. A box shows the next stone, seven five-square
stones can join the game for twice the points, and the ten best scores
are kept with their players' names.

The game is drawn on a 320 x 200 screen of 256 palette colours, with
shaded labels, gradients and fades, enlarged sharply to any window size.
It is played with the keyboard or a gamepad. The package also holds
zantik-pic, which turns the game's pictures into PNG files and back.")
# The staged files made Debian's way: compressed manual pages, a changelog.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)
include(CPack)
