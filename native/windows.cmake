# SPDX-License-Identifier: MIT
# The Win32 platform backend. There is no Windows shell yet (docs/architecture.md says what a
# WebView2 one needs), so no program is built: the backend and the tests are.
file(GLOB GLIMRA_WIN32_SOURCES CONFIGURE_DEPENDS ${GLIMRA_SRC}/platform/win32/*.cpp)
add_library(glimra_platform_win32 STATIC ${GLIMRA_WIN32_SOURCES})
target_link_libraries(glimra_platform_win32 PUBLIC glimra_platform
                      gdi32 user32 advapi32 shell32 ole32 uuid)
# Unicode Win32 entry points only; the lean headers.
target_compile_definitions(glimra_platform_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                           NOMINMAX _WIN32_WINNT=0x0A00)
