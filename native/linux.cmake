# SPDX-License-Identifier: MIT
# The Linux desktop: X11 and Wayland platform backends, GTK 3 + WebKitGTK 4.1 shell, and the
# program.
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xrandr xext xtst x11-xcb xcb)
pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client gtk-layer-shell-0)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
# KWin's own protocols (fake input), from Debian's plasma-wayland-protocols.
find_package(PlasmaWaylandProtocols REQUIRED)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

file(GLOB GLIMRA_X11_SOURCES CONFIGURE_DEPENDS ${GLIMRA_SRC}/platform/x11/*.cpp)
add_library(glimra_platform_x11 STATIC ${GLIMRA_X11_SOURCES} ${GLIMRA_POSIX_SOURCES})
target_link_libraries(glimra_platform_x11 PUBLIC glimra_platform PkgConfig::X11LIBS PkgConfig::GTK
                      PkgConfig::IMAGE_CODECS)

# Text recognition: Tesseract (and its Leptonica images) behind the platform's TextReader.
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
file(GLOB GLIMRA_OCR_SOURCES CONFIGURE_DEPENDS ${GLIMRA_SRC}/ocr/*.cpp)
add_library(glimra_ocr STATIC ${GLIMRA_OCR_SOURCES})
find_package(OpenMP REQUIRED)
target_link_libraries(glimra_ocr PUBLIC glimra_platform PkgConfig::TESSERACT PRIVATE OpenMP::OpenMP_CXX)

# Client code for the protocols the Wayland backend speaks, generated from Debian's XML.
set(GLIMRA_WL_GEN ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
set(GLIMRA_WL_SOURCES "")
foreach(xml ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
            ${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml)
  get_filename_component(_name ${xml} NAME_WE)
  set(_xml ${xml})
  add_custom_command(
    OUTPUT ${GLIMRA_WL_GEN}/${_name}-client-protocol.h ${GLIMRA_WL_GEN}/${_name}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GLIMRA_WL_GEN}
    COMMAND ${WAYLAND_SCANNER} client-header ${_xml} ${GLIMRA_WL_GEN}/${_name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${_xml} ${GLIMRA_WL_GEN}/${_name}-protocol.c
    DEPENDS ${_xml} VERBATIM)
  list(APPEND GLIMRA_WL_SOURCES ${GLIMRA_WL_GEN}/${_name}-client-protocol.h
       ${GLIMRA_WL_GEN}/${_name}-protocol.c)
endforeach()
file(GLOB GLIMRA_WAYLAND_SOURCES CONFIGURE_DEPENDS ${GLIMRA_SRC}/platform/wayland/*.cpp)
add_library(glimra_platform_wayland STATIC ${GLIMRA_WAYLAND_SOURCES} ${GLIMRA_WL_SOURCES})
target_include_directories(glimra_platform_wayland PRIVATE ${GLIMRA_WL_GEN})
target_link_libraries(glimra_platform_wayland PUBLIC glimra_platform_x11 PkgConfig::WAYLAND)

# Pages, the bridge script and the icons, embedded compressed under one prefix, which the shell
# reads from the same variable. Every page file under src/ keeps its folder path
# (pages/overlay/state.js), so modules import each other by relative paths.
set(GLIMRA_RESOURCE_PREFIX /works/tarnby/glimra)
set(GLIMRA_PAGES_DIR ${PROJECT_SOURCE_DIR}/src)
file(GLOB_RECURSE GLIMRA_PAGE_FILES CONFIGURE_DEPENDS
  ${GLIMRA_PAGES_DIR}/*.html ${GLIMRA_PAGES_DIR}/*.css ${GLIMRA_PAGES_DIR}/*.js)
list(SORT GLIMRA_PAGE_FILES)
set(GLIMRA_RESOURCE_FILES
  ${GLIMRA_PAGE_FILES}
  ${GLIMRA_SRC}/shell/bridge.js
  ${CMAKE_CURRENT_SOURCE_DIR}/icons/32x32.png ${CMAKE_CURRENT_SOURCE_DIR}/icons/128x128.png
  ${CMAKE_CURRENT_SOURCE_DIR}/icons/128x128@2x.png)
set(GLIMRA_GRESOURCE_XML ${CMAKE_CURRENT_BINARY_DIR}/glimra.gresource.xml)
set(_entries "")
foreach(f ${GLIMRA_RESOURCE_FILES})
  get_filename_component(_name ${f} NAME)
  if(_name MATCHES "\\.png$")
    string(APPEND _entries "    <file alias=\"icons/${_name}\">${f}</file>\n")
  elseif(f STREQUAL "${GLIMRA_SRC}/shell/bridge.js")
    string(APPEND _entries "    <file alias=\"bridge.js\" compressed=\"true\">${f}</file>\n")
  else()
    file(RELATIVE_PATH _page ${GLIMRA_PAGES_DIR} ${f})
    string(APPEND _entries "    <file alias=\"pages/${_page}\" compressed=\"true\">${f}</file>\n")
  endif()
endforeach()
# Replaced only when it changes, so a configure with nothing changed rebuilds nothing.
file(WRITE ${GLIMRA_GRESOURCE_XML}.new
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"${GLIMRA_RESOURCE_PREFIX}\">\n${_entries}  </gresource>\n</gresources>\n")
file(COPY_FILE ${GLIMRA_GRESOURCE_XML}.new ${GLIMRA_GRESOURCE_XML} ONLY_IF_DIFFERENT)
set(GLIMRA_GRESOURCE_C ${CMAKE_CURRENT_BINARY_DIR}/glimra_resources.c)
add_custom_command(
  OUTPUT ${GLIMRA_GRESOURCE_C}
  COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --target=${GLIMRA_GRESOURCE_C}
          --c-name glimra ${GLIMRA_GRESOURCE_XML}
  DEPENDS ${GLIMRA_RESOURCE_FILES} ${GLIMRA_GRESOURCE_XML}
  VERBATIM)
set_source_files_properties(${GLIMRA_GRESOURCE_C} PROPERTIES COMPILE_OPTIONS "-w")

# The shell in two parts: GTK alone (windows are the web engine's), and the WebKitGTK engine,
# which the program loads as a library of its own once the tray icon is up: WebKitGTK takes
# about 90 ms to load. The shell's tests and the benchmarks link both parts.
set(GLIMRA_WEB_ENGINE_SOURCES bridge.cpp frame_sender.cpp pointer_pixels.cpp scheme_response.cpp
                              view_policy.cpp web_host.cpp web_window.cpp webkit_engine.cpp)
list(TRANSFORM GLIMRA_WEB_ENGINE_SOURCES PREPEND ${GLIMRA_SRC}/shell/gtk/)
file(GLOB GLIMRA_GTK_SOURCES CONFIGURE_DEPENDS ${GLIMRA_SRC}/shell/gtk/*.cpp)
list(REMOVE_ITEM GLIMRA_GTK_SOURCES ${GLIMRA_WEB_ENGINE_SOURCES}
     ${GLIMRA_SRC}/shell/gtk/gtk_shell_testing.cpp)
set(GLIMRA_WEB_LIBRARY_FILE
    ${CMAKE_SHARED_LIBRARY_PREFIX}glimra-web${CMAKE_SHARED_LIBRARY_SUFFIX})
add_library(glimra_shell_gtk_base STATIC ${GLIMRA_GTK_SOURCES} ${GLIMRA_GRESOURCE_C})
target_compile_definitions(glimra_shell_gtk_base PUBLIC
  GLIMRA_RESOURCE_PREFIX="${GLIMRA_RESOURCE_PREFIX}"
  GLIMRA_WEB_LIBRARY="${GLIMRA_WEB_LIBRARY_FILE}")
target_link_libraries(glimra_shell_gtk_base PUBLIC glimra_shell PkgConfig::GTK PkgConfig::X11LIBS
                      PkgConfig::DBUSMENU PkgConfig::WAYLAND ${CMAKE_DL_LIBS})
add_library(glimra_web_engine_objects OBJECT ${GLIMRA_WEB_ENGINE_SOURCES})
target_link_libraries(glimra_web_engine_objects PUBLIC glimra_shell_gtk_base PkgConfig::WEBKIT)
add_library(glimra_shell_gtk STATIC $<TARGET_OBJECTS:glimra_web_engine_objects>
                                    ${GLIMRA_SRC}/shell/gtk/gtk_shell_testing.cpp)
target_link_libraries(glimra_shell_gtk PUBLIC glimra_shell_gtk_base PkgConfig::WEBKIT)

# The web process extension that hands the overlay page frozen frames in shared memory, in
# "web-extensions" beside the desktop program, where the shell looks for it.
pkg_check_modules(WEBKIT_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
add_library(glimra_web_extension MODULE ${GLIMRA_SRC}/web_extension/frame_extension.cpp
            ${GLIMRA_SRC}/core/pixel_format.cpp)
set_target_properties(glimra_web_extension PROPERTIES OUTPUT_NAME glimra-frames
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/web-extensions)
target_include_directories(glimra_web_extension PRIVATE ${GLIMRA_SRC})
target_link_libraries(glimra_web_extension PRIVATE PkgConfig::WEBKIT_EXTENSION)
# The web process is not built with the sanitizers, whose runtime must load first.
foreach(_property COMPILE_OPTIONS LINK_OPTIONS)
  get_target_property(_options glimra_web_extension ${_property})
  if(_options)
    list(FILTER _options EXCLUDE REGEX "sanitize")
    set_target_properties(glimra_web_extension PROPERTIES ${_property} "${_options}")
  endif()
endforeach()
set(GLIMRA_WEB_EXTENSIONS_DIR ${CMAKE_CURRENT_BINARY_DIR}/web-extensions)

# The desktop program, loaded by the launcher only when no copy runs (see main.cpp).
add_library(glimra_desktop SHARED ${GLIMRA_SRC}/desktop_main.cpp)
set_target_properties(glimra_desktop PROPERTIES OUTPUT_NAME glimra-desktop)
target_link_libraries(glimra_desktop PRIVATE glimra_app glimra_ocr glimra_shell_gtk_base glimra_platform_x11
                      glimra_platform_wayland)
# The engine's library, beside the desktop program's: what it uses of the shell comes from
# there (it is loaded into the same process), the rest from the shell's own libraries.
add_library(glimra_web SHARED $<TARGET_OBJECTS:glimra_web_engine_objects>)
set_target_properties(glimra_web PROPERTIES OUTPUT_NAME glimra-web INSTALL_RPATH "$ORIGIN")
target_link_libraries(glimra_web PRIVATE glimra_desktop glimra_shell_gtk_base PkgConfig::WEBKIT)
target_link_options(glimra_web PRIVATE -Wl,-z,defs)

# The launcher: the command line and the poke of a running copy, with GLib and nothing else.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_executable(glimra ${GLIMRA_SRC}/main.cpp ${GLIMRA_SRC}/shell/gtk/instance_client.cpp)
include(GNUInstallDirs)
set(GLIMRA_DESKTOP_FILE ${CMAKE_SHARED_LIBRARY_PREFIX}glimra-desktop${CMAKE_SHARED_LIBRARY_SUFFIX})
file(RELATIVE_PATH GLIMRA_DESKTOP_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/glimra/${GLIMRA_DESKTOP_FILE})
target_compile_definitions(glimra PRIVATE
  GLIMRA_DESKTOP_LIBRARY="${GLIMRA_DESKTOP_FILE}"
  GLIMRA_DESKTOP_LIBRARY_FROM_BIN="${GLIMRA_DESKTOP_FROM_BIN}")
target_link_libraries(glimra PRIVATE glimra_core PkgConfig::GLIB ${CMAKE_DL_LIBS})
add_dependencies(glimra glimra_desktop glimra_web)
add_dependencies(glimra_web glimra_web_extension)

include(${CMAKE_CURRENT_SOURCE_DIR}/install.cmake)
