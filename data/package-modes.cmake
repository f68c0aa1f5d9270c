# Run by cpack on the staged tree of the Debian package before it packs it
# (CPACK_PRE_BUILD_SCRIPTS in data/install.cmake). cmake's install gives the
# files 644 and 755 but makes their folders with the packager's umask: under
# a umask of 077 the package would hold folders only root may enter, dpkg
# would make /usr/share/orbels and the icon folders so, and every other user
# would get the game without its sounds and icons. Every folder is 755.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(folders "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(entry ${entries})
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
file(CHMOD ${folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
