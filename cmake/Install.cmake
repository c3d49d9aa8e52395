# Two installed layouts from one build:
#
# `cmake --install build --prefix DIR` lays out one self-contained program folder,
# DIR/lib/pelmora (executables beside the tables and the help page), a command in
# DIR/bin, and the desktop entry, the MIME type of ".pmr" files, the icons, the man pages
# and the thumbnailer entry.
#
# `cmake --install build --component system --prefix /usr` lays out a system package
# (what scripts/make-deb.sh packs): the executables in /usr/bin, the tables and the help
# page in /usr/share/pelmora (which the program finds as ../share/pelmora), and the desktop
# entry, MIME type, icons, man pages, AppStream metadata and thumbnailer entry in their
# standard places.

include(GNUInstallDirs)
set(PELMORA_INSTALL_DIR lib/pelmora)
set(PELMORA_METAINFO_ID example.pelmora.Pelmora)

# Files made from templates at configure time, with the version and the release date.
set(PELMORA_GENERATED ${CMAKE_BINARY_DIR}/install-files)
set(VERSION ${PROJECT_VERSION})
set(RELEASE_DATE ${PELMORA_RELEASE_DATE})
set(PROJECT_LICENSE ${PELMORA_LICENSE})
set(AUTHOR_NAME ${PELMORA_AUTHOR_NAME})
set(AUTHOR_URL ${PELMORA_AUTHOR_URL})
set(AUTHOR_MAIL ${PELMORA_AUTHOR_MAIL})
string(SUBSTRING "${PELMORA_RELEASE_DATE}" 0 4 RELEASE_YEAR)
execute_process(COMMAND date -u -R -d "${PELMORA_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(page pelmora pelmora-export)
  configure_file(resources/man/${page}.1 ${PELMORA_GENERATED}/man/${page}.1 @ONLY)
endforeach()
configure_file(resources/desktop/pelmora.metainfo.xml.in
  ${PELMORA_GENERATED}/${PELMORA_METAINFO_ID}.metainfo.xml @ONLY)
# The Debian control file, copyright and changelog that scripts/make-deb.sh completes.
foreach(f control copyright changelog)
  configure_file(resources/debian/${f}.in ${PELMORA_GENERATED}/debian/${f} @ONLY)
endforeach()
# A system package's commands are found on PATH.
set(EXPORTER pelmora-export)
configure_file(resources/desktop/pelmora.thumbnailer.in
  ${PELMORA_GENERATED}/system/pelmora.thumbnailer @ONLY)
file(READ resources/desktop/pelmora.desktop.in PELMORA_DESKTOP)
string(REPLACE "\"@PROGRAM@\"" "pelmora" PELMORA_DESKTOP "${PELMORA_DESKTOP}")
file(CONFIGURE OUTPUT ${PELMORA_GENERATED}/system/pelmora.desktop CONTENT "${PELMORA_DESKTOP}")
set(PELMORA_MAN_PAGES ${PELMORA_GENERATED}/man/pelmora.1)
if(TARGET pelmora-export)
  list(APPEND PELMORA_MAN_PAGES ${PELMORA_GENERATED}/man/pelmora-export.1)
endif()

# Both layouts share the MIME type, the icons and the man pages.
foreach(component Unspecified system)
  if(component STREQUAL "system")
    set(only COMPONENT system EXCLUDE_FROM_ALL)
  else()
    set(only)
  endif()
  install(FILES resources/desktop/pelmora-mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME pelmora.xml ${only})
  # pelmora.png is the 32 x 32 window icon, pelmora-256.png the large one.
  install(FILES resources/icons/pelmora.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps ${only})
  install(FILES resources/icons/pelmora-256.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME pelmora.png
          ${only})
  install(FILES resources/icons/pelmora-256.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/mimetypes
          RENAME application-x-pelmora.png ${only})
  install(FILES ${PELMORA_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${only})
endforeach()

# --- the system package ---------------------------------------------------------------
install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT system EXCLUDE_FROM_ALL)
if(TARGET pelmora-export)
  install(TARGETS pelmora-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT system EXCLUDE_FROM_ALL)
  install(FILES ${PELMORA_GENERATED}/system/pelmora.thumbnailer
          DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers COMPONENT system EXCLUDE_FROM_ALL)
endif()
install(FILES ${PELMORA_PROGRAM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora
        COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${PELMORA_GENERATED}/system/pelmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT system EXCLUDE_FROM_ALL)
install(FILES ${PELMORA_GENERATED}/${PELMORA_METAINFO_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT system EXCLUDE_FROM_ALL)

# --- the portable program folder ------------------------------------------------------
install(TARGETS pelmora RUNTIME DESTINATION ${PELMORA_INSTALL_DIR})
if(TARGET pelmora-export)
  install(TARGETS pelmora-export RUNTIME DESTINATION ${PELMORA_INSTALL_DIR})
endif()
install(FILES ${PELMORA_PROGRAM_FILES} DESTINATION ${PELMORA_INSTALL_DIR})

# The desktop entry, the thumbnailer entry and the commands name the program by its
# installed path, which is only known at install time (--prefix).
install(CODE "set(PELMORA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/resources/desktop/pelmora.desktop.in\")
  set(PELMORA_THUMBNAILER_TEMPLATE \"${CMAKE_SOURCE_DIR}/resources/desktop/pelmora.thumbnailer.in\")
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
  if(EXISTS "${root}${program}/pelmora-export")
    file(READ "${PELMORA_THUMBNAILER_TEMPLATE}" thumbnailer)
    string(REPLACE "@EXPORTER@" "${program}/pelmora-export" thumbnailer "${thumbnailer}")
    set(entry "${prefix}/${PELMORA_DATADIR}/thumbnailers/pelmora.thumbnailer")
    file(WRITE "${root}${entry}" "${thumbnailer}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
  endif()
  file(MAKE_DIRECTORY "${root}${prefix}/bin")
  foreach(cmd pelmora pelmora-export)
    if(EXISTS "${root}${program}/${cmd}")
      file(CREATE_LINK "../lib/pelmora/${cmd}" "${root}${prefix}/bin/${cmd}" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${prefix}/bin/${cmd}")
    endif()
  endforeach()
  message(STATUS "Installed the desktop entry and commands under ${root}${prefix}")
]])
