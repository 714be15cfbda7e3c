# Hardened programs on Linux, whatever flags the environment brings: every project target is built
# position-independent with the strong stack protector, optimised builds without sanitizers also with
# _FORTIFY_SOURCE (it needs the optimiser, and the sanitizers check the same calls their own way), and
# everything links with full RELRO (relocations read-only, every symbol bound at start-up). The package
# check runs hardening-check on the packaged programs.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

target_compile_options(mirelo_defaults INTERFACE -fstack-protector-strong)
if(NOT (MIRELO_SANITIZE OR MIRELO_SANITIZE_THREAD OR MIRELO_FUZZ))
  target_compile_definitions(mirelo_defaults INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
target_link_options(mirelo_defaults INTERFACE LINKER:-z,relro LINKER:-z,now)
