# Each target's sources are compiled in batches of up to eight, one translation unit per batch: the
# heavy headers (the JSON library, GoogleTest, cpp-httplib, fmt) are then parsed once per batch instead
# of once per source, which cuts a build's compiler time to less than half. OFF compiles each source
# on its own: quicker to rebuild while editing one file.
option(MIRELO_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${MIRELO_UNITY_BUILD})

# The sources that call the operating system directly (<area>_posix.cpp, <area>_windows.cpp and their
# tests) compile on their own: a system header's macros (<windows.h>'s above all) would otherwise reach
# the next source of the batch, and its include order with them.
function(mirelo_compile_system_sources_alone target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "_(posix|windows)(_test)?\\.cpp$")
  if(sources)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
