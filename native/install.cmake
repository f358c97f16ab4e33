# SPDX-License-Identifier: MIT
# Installed like a desktop program: the binary, its desktop entry, the icons in the hicolor
# theme, the AppStream metainfo and a man page made from --help. `cpack` turns the same rules
# into a Debian package.
include(GNUInstallDirs)

set(GLIMRA_APP_ID works.tarnby.glimra)
set(GLIMRA_ICONS ${CMAKE_CURRENT_SOURCE_DIR}/icons)
set(GLIMRA_DESKTOP_FILES ${CMAKE_CURRENT_SOURCE_DIR}/desktop)

install(TARGETS glimra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS glimra_desktop glimra_web LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/glimra)
install(TARGETS glimra_web_extension LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/glimra/web-extensions)
# KWin lends its screenshots and fake input only to the binary a desktop entry names by an
# absolute Exec= path: the entry is written with the prefix this install goes to.
install(CODE "
  file(READ \"${GLIMRA_DESKTOP_FILES}/${GLIMRA_APP_ID}.desktop\" _entry)
  string(REPLACE \"\\nExec=glimra\\n\"
         \"\\nExec=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/glimra\\n\" _entry \"\${_entry}\")
  file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/installed/${GLIMRA_APP_ID}.desktop\" \"\${_entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${CMAKE_CURRENT_BINARY_DIR}/installed/${GLIMRA_APP_ID}.desktop\")
")
install(FILES ${GLIMRA_DESKTOP_FILES}/${GLIMRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Every size we draw, under the name the desktop entry asks for.
foreach(icon "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:256x256")
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${GLIMRA_ICONS}/${file} RENAME ${GLIMRA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${GLIMRA_ICONS}/icon.svg RENAME ${GLIMRA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The man page is --help and --version as help2man lays them out (both run without a display),
# compressed as dh_compress does (gzip -9n: no name or time inside, so the same build gives the
# same bytes).
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
if(HELP2MAN)
  set(GLIMRA_MAN ${CMAKE_CURRENT_BINARY_DIR}/glimra.1)
  add_custom_command(
    OUTPUT ${GLIMRA_MAN} ${GLIMRA_MAN}.gz
    COMMAND ${HELP2MAN} --no-info --section=1 --output=${GLIMRA_MAN}
            "--name=tray screenshot tool: capture, annotate, copy or save an area of the screen"
            $<TARGET_FILE:glimra>
    COMMAND ${GZIP} -9nf --keep ${GLIMRA_MAN}
    DEPENDS glimra
    VERBATIM)
  add_custom_target(glimra_man ALL DEPENDS ${GLIMRA_MAN}.gz)
  install(FILES ${GLIMRA_MAN}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# What a distribution asks of every package: the licences (machine-readable, with those of the
# libraries the program links) and the changelog, compressed as dh_installchangelogs does.
set(GLIMRA_PACKAGE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/package)
set(GLIMRA_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${GLIMRA_CHANGELOG}
  COMMAND ${GZIP} -9nc ${GLIMRA_PACKAGE_FILES}/changelog > ${GLIMRA_CHANGELOG}
  DEPENDS ${GLIMRA_PACKAGE_FILES}/changelog
  VERBATIM)
add_custom_target(glimra_changelog ALL DEPENDS ${GLIMRA_CHANGELOG})
install(FILES ${GLIMRA_PACKAGE_FILES}/copyright ${GLIMRA_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
