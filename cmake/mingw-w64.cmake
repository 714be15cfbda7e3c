# Cross-builds for 64-bit Windows with Debian's mingw-w64, posix threads flavour (std::thread and
# std::mutex need it). The libraries come from the prefix scripts/setup-windows builds; the programs
# link statically, so they need no DLL beyond Windows' own; ctest runs them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MIRELO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MIRELO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MIRELO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MIRELO_MINGW_TRIPLET}-windres)

# The setup script passes the prefix it builds into, and try_compile projects get it passed on; a
# project's configure asks the script each time, so a prefix built for other pins is never used.
if(NOT MIRELO_WINDOWS_DEPS)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/setup-windows --print-prefix
    OUTPUT_VARIABLE MIRELO_WINDOWS_DEPS ERROR_VARIABLE problem RESULT_VARIABLE failed
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "${problem}")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MIRELO_WINDOWS_DEPS)

# Headers and libraries only from the prefix and mingw-w64's own folder (zlib); programs from the host.
set(CMAKE_FIND_ROOT_PATH ${MIRELO_WINDOWS_DEPS} /usr/${MIRELO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs and other built programs run under Wine, in a Wine prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
