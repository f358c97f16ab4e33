# SPDX-License-Identifier: MIT
# Cross-compiles Windows x86-64 executables with Debian's mingw-w64. The posix thread model is
# the variant that has std::thread and std::mutex; -static keeps the executables free of
# libstdc++/winpthreads DLLs, so Wine runs them from the build folder as they are.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GLIMRA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GLIMRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLIMRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GLIMRA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GLIMRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables. The wide-character entry points (-municode) are switched on for the
# project's targets in windows-deps.cmake, since CMake's own compiler probe has a plain main().
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the test executables through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
