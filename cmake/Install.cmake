# `cmake --install build --prefix DIR` lays out one self-contained program folder,
# DIR/lib/pelmora (executables beside the tables and the help page), a command in
# DIR/bin, and the desktop entry, the MIME type of ".pmr" files and the icons.

include(GNUInstallDirs)
set(PELMORA_INSTALL_DIR lib/pelmora)

install(TARGETS pelmora RUNTIME DESTINATION ${PELMORA_INSTALL_DIR})
if(TARGET pelmora-export)
  install(TARGETS pelmora-export RUNTIME DESTINATION ${PELMORA_INSTALL_DIR})
endif()
install(FILES ${PELMORA_PROGRAM_FILES} DESTINATION ${PELMORA_INSTALL_DIR})

install(FILES resources/desktop/pelmora-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME pelmora.xml)
# pelmora.png is the 32 x 32 window icon, pelmora-256.png the large one.
install(FILES resources/icons/pelmora.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(FILES resources/icons/pelmora-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME pelmora.png)
install(FILES resources/icons/pelmora-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/mimetypes
        RENAME application-x-pelmora.png)

# The desktop entry and the commands name the program by its installed path, which is
# only known at install time (--prefix).
install(CODE "set(PELMORA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/resources/desktop/pelmora.desktop.in\")
  set(PELMORA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  if(DEFINED ENV{DESTDIR})
    set(root "$ENV{DESTDIR}")
  endif()
  set(program "${prefix}/lib/pelmora")
  file(READ "${PELMORA_DESKTOP_TEMPLATE}" desktop)
  string(REPLACE "@PROGRAM@" "${program}/pelmora" desktop "${desktop}")
  # The manifest lists installed paths without DESTDIR, as CMake's own entries do.
  set(entry "${prefix}/${PELMORA_DATADIR}/applications/pelmora.desktop")
  file(WRITE "${root}${entry}" "${desktop}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
  file(MAKE_DIRECTORY "${root}${prefix}/bin")
  foreach(cmd pelmora pelmora-export)
    if(EXISTS "${root}${program}/${cmd}")
      file(CREATE_LINK "../lib/pelmora/${cmd}" "${root}${prefix}/bin/${cmd}" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${prefix}/bin/${cmd}")
    endif()
  endforeach()
  message(STATUS "Installed the desktop entry and commands under ${root}${prefix}")
]])
