# ccache, when it is installed, in front of the C and C++ compilers: a second build of the same sources
# on one machine (another preset's rebuild, a fresh clone, the test command run again) takes the objects
# from the cache instead of compiling them. A launcher chosen by the caller (-DCMAKE_CXX_COMPILER_LAUNCHER
# or the variable of that name in the environment) is kept.
#
# Paths are taken relative to the checkout, so clones in other folders share the cache; the sloppiness
# lets sources built with precompiled headers be cached at all (ccache otherwise refuses them).
option(MIRELO_CCACHE "Compile through ccache when it is installed" ON)

if(MIRELO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(MIRELO_CCACHE_PROGRAM ccache)
  if(MIRELO_CCACHE_PROGRAM)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
                 CCACHE_SLOPPINESS=pch_defines,time_macros ${MIRELO_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    message(STATUS "Compiling through ${MIRELO_CCACHE_PROGRAM}")
  endif()
endif()
