# SPDX-License-Identifier: MIT
# What core and the tests need on Windows, built from Debian's own sources for mingw: no Debian
# package ships these libraries for mingw-w64 (zlib is the one that does).
#   nlohmann-json: header-only, taken from Debian's nlohmann-json3-dev.
#   libspng: Debian's source package, fetched by scripts/setup.
#   GoogleTest: Debian's googletest package ships its source in /usr/src/googletest.
set(GLIMRA_SPNG_SOURCE /usr/local/src/libspng CACHE PATH "Debian's libspng source tree")
set(GLIMRA_GTEST_SOURCE /usr/src/googletest CACHE PATH "Debian's googletest source tree")

# Every program enters at wmain, with its arguments as UTF-16.
add_compile_options(-municode)
add_link_options(-municode)

# The C library's thread-safe localtime_r, as on Linux.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# The static archive: the executables carry no DLLs of their own.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Only the nlohmann folder of the host's headers: the rest of /usr/include is glibc's.
set(_deps_include ${CMAKE_BINARY_DIR}/windows-deps/include)
file(MAKE_DIRECTORY ${_deps_include})
if(NOT EXISTS ${_deps_include}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${_deps_include}/nlohmann SYMBOLIC)
endif()
add_library(glimra_nlohmann_json INTERFACE)
target_include_directories(glimra_nlohmann_json SYSTEM INTERFACE ${_deps_include})
add_library(nlohmann_json::nlohmann_json ALIAS glimra_nlohmann_json)

if(NOT EXISTS ${GLIMRA_SPNG_SOURCE}/spng/spng.c)
  message(FATAL_ERROR "libspng source not found in ${GLIMRA_SPNG_SOURCE}: run scripts/setup test")
endif()
add_library(glimra_spng STATIC ${GLIMRA_SPNG_SOURCE}/spng/spng.c)
target_compile_definitions(glimra_spng PUBLIC SPNG_STATIC)
target_include_directories(glimra_spng SYSTEM PUBLIC ${GLIMRA_SPNG_SOURCE}/spng)
target_link_libraries(glimra_spng PRIVATE ZLIB::ZLIB)
# Third-party code: its warnings are not ours to fix.
target_compile_options(glimra_spng PRIVATE -w)

# The fast encoder deflates with zlib too.
set(GLIMRA_PNG_LIBRARIES glimra_spng ZLIB::ZLIB)

if(GLIMRA_TESTS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GLIMRA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
