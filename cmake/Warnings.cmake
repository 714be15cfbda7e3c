# Project targets call mirelo_target_defaults() to get the house warnings, the sanitizer flags, the
# precompiled headers (cmake/PrecompiledHeaders.cmake) and the rule that keeps system sources out of
# the batches (cmake/UnityBuild.cmake).
add_library(mirelo_defaults INTERFACE)
target_compile_options(mirelo_defaults INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
  # GCC 12 also warns about members left out of a designated initializer, which is the point of one.
  -Wno-missing-field-initializers
  $<$<BOOL:${MIRELO_WERROR}>:-Werror>)
if(MIRELO_SANITIZE AND MIRELO_SANITIZE_THREAD)
  message(FATAL_ERROR "MIRELO_SANITIZE and MIRELO_SANITIZE_THREAD exclude each other: choose one")
elseif(MIRELO_SANITIZE)
  target_compile_options(mirelo_defaults INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(mirelo_defaults INTERFACE -fsanitize=address,undefined)
elseif(MIRELO_SANITIZE_THREAD)
  # Libraries from Debian stay uninstrumented: tests/tsan.supp names the reports found inside them.
  target_compile_options(mirelo_defaults INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(mirelo_defaults INTERFACE -fsanitize=thread)
endif()

# mirelo_target_defaults(TARGET [TESTS]): TESTS for the test programs, which precompile GoogleTest too
# (cmake/PrecompiledHeaders.cmake).
function(mirelo_target_defaults target)
  target_link_libraries(${target} PRIVATE mirelo_defaults)
  mirelo_reuse_precompiled_headers(${target} ${ARGN})
  mirelo_compile_system_sources_alone(${target})
endfunction()
