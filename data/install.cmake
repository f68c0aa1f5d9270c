# The installed tree and the Debian package (CPack): the game, its sounds,
# icons, desktop entry, AppStream metainfo, screenshots, man page and licence.
# Included by the top CMakeLists.txt once the game's targets exist.

set(ORBELS_APP_ID io.github.orbels.Orbels)
set(ORBELS_SCREENSHOTS sector title briefing)
set(ORBELS_SCREENSHOT_URL "" CACHE STRING
  "Where data/screenshots/ is published (https://...), for the metainfo to list them")

# Software centres fetch screenshots from the web, so the metainfo lists them
# only where they are published; the files themselves are always installed.
set(ORBELS_METAINFO_SCREENSHOTS "")
if(ORBELS_SCREENSHOT_URL)
  set(captions "A sector in play: two ships among the Orbels"
    "The title screen and its menu" "A briefing before a sector")
  set(block "  <screenshots>\n")
  foreach(name ${ORBELS_SCREENSHOTS})
    list(POP_FRONT captions caption)
    if(name STREQUAL "sector")
      string(APPEND block "    <screenshot type=\"default\">\n")
    else()
      string(APPEND block "    <screenshot>\n")
    endif()
    string(APPEND block "      <caption>${caption}</caption>\n"
      "      <image type=\"source\" width=\"640\" height=\"512\">${ORBELS_SCREENSHOT_URL}/${name}.png</image>\n"
      "    </screenshot>\n")
  endforeach()
  string(APPEND block "  </screenshots>")
  set(ORBELS_METAINFO_SCREENSHOTS "${block}")
endif()
# The package's copyright file: the licence under its SPDX name.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE ORBELS_LICENSE_TEXT)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/copyright
  CONTENT "Orbels\n\nSPDX-License-Identifier: MIT\n\n${ORBELS_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/data/${ORBELS_APP_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${ORBELS_APP_ID}.metainfo.xml @ONLY)

if(TARGET orbels)
  install(TARGETS orbels RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${ORBELS_SOUND_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/orbels/sounds)
  foreach(name ${ORBELS_SCREENSHOTS})
    install(FILES ${PROJECT_SOURCE_DIR}/data/screenshots/${name}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/orbels/screenshots)
  endforeach()
  foreach(size ${ORBELS_ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/icons/orbels-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ORBELS_APP_ID}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/data/${ORBELS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/${ORBELS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/data/orbels.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# cpack -G DEB in the build folder (make package): a package named orbels for
# /usr, its dependencies read from the binary by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbels)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orbels authors")
set(CPACK_PACKAGE_CONTACT "The Orbels authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "push the creatures into the walls before they push you there")
set(CPACK_PACKAGE_DESCRIPTION "A 2-D arcade game for one to five players at one computer: each player
steers a disc-shaped ship over a play field full of creatures that chase the
nearest ship, and pushes them into the walls without being pushed there.
A cooperative campaign of 100 sectors and a deathmatch.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The tree laid out as Debian has a game (the program in /usr/games, the
# manual pages compressed), then the package's folders 755 whatever the umask
# of whoever packs it.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/data/package-layout.cmake
  ${PROJECT_SOURCE_DIR}/data/package-modes.cmake)
include(CPack)
