# MIRELO_FUZZ: the library and the bound object built for libFuzzer with Debian's clang. Every project
# target gets coverage hooks and the address and undefined-behaviour checks; the fuzz targets alone link
# libFuzzer's main (fuzz/CMakeLists.txt). Undefined behaviour aborts, so the fuzzer counts it as a crash.
if(NOT MIRELO_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "MIRELO_FUZZ needs clang (the fuzz preset uses clang-14), not ${CMAKE_CXX_COMPILER_ID}")
endif()
if(MIRELO_SANITIZE OR MIRELO_SANITIZE_THREAD)
  message(FATAL_ERROR "MIRELO_FUZZ brings its own sanitizers: turn MIRELO_SANITIZE and MIRELO_SANITIZE_THREAD off")
endif()
target_compile_options(mirelo_defaults INTERFACE
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
target_link_options(mirelo_defaults INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
