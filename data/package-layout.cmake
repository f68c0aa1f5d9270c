# Run by cpack on the staged tree of the Debian package before it packs it
# (CPACK_PRE_BUILD_SCRIPTS in data/install.cmake), ahead of package-modes.
# make install keeps the layout any prefix takes; a Debian package lays a game
# out as Debian has its games: the program in /usr/games, which is on the
# users' PATH, and the manual pages gzipped, with -n, so that no name or time
# in the header makes two packings of the same tree differ. The game finds its
# data from /usr/games as from /usr/bin, through ../share/orbels.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${root}/bin/*")
if(programs)
  file(MAKE_DIRECTORY "${root}/games")
  foreach(program ${programs})
    get_filename_component(name "${program}" NAME)
    file(RENAME "${program}" "${root}/games/${name}")
  endforeach()
  file(REMOVE_RECURSE "${root}/bin")
endif()
file(GLOB_RECURSE pages "${root}/share/man/*")
foreach(page ${pages})
  if(NOT page MATCHES "\\.gz$" AND NOT IS_SYMLINK "${page}")
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot compress ${page}")
    endif()
  endif()
endforeach()
