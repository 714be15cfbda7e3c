# Precompiled headers for the test programs: GoogleTest's, the JSON library's and fmt's headers, which
# nearly every test source includes and which take most of its compile time, are parsed once per build
# instead of once per source. (The other sources gain nothing: loading the header costs the small ones
# what it saves the big ones.) A precompiled header serves only sources compiled with the same options,
# so one holder target makes it and every test program reuses it (mirelo_target_defaults(... TESTS)).
# -Winvalid-pch (an error with MIRELO_WERROR) reports a header the compiler would not use instead of
# quietly parsing everything again.
option(MIRELO_PRECOMPILED_HEADERS "Precompile the headers the test programs include" ON)

if(MIRELO_PRECOMPILED_HEADERS AND MIRELO_BUILD_TESTS)
  # -pthread on the holder and every test program: RE2's, libsecret's and GTK's flags bring it to
  # some of them only, and a precompiled header made without it (without _REENTRANT) cannot serve them.
  add_library(mirelo_test_header_options INTERFACE)
  target_compile_options(mirelo_test_header_options INTERFACE -Winvalid-pch -pthread)
  add_executable(mirelo_test_headers ${CMAKE_CURRENT_LIST_DIR}/pch/holder.cpp)
  target_link_libraries(mirelo_test_headers PRIVATE
    mirelo_defaults mirelo_test_header_options fmt::fmt nlohmann_json::nlohmann_json GTest::gmock)
  target_precompile_headers(mirelo_test_headers PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch/tests.h)
endif()

# Test programs reuse the holder's precompiled headers. GCC 12 then reports the standard library's own
# inlined string copies under -Warray-bounds, -Wrestrict and -Wstringop-overflow (from a precompiled
# header they lose the system-header status that keeps them quiet elsewhere), so the test programs
# leave those three out.
function(mirelo_reuse_precompiled_headers target)
  if(TARGET mirelo_test_headers AND ARGV1 STREQUAL "TESTS")
    target_precompile_headers(${target} REUSE_FROM mirelo_test_headers)
    target_link_libraries(${target} PRIVATE mirelo_test_header_options)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-restrict -Wno-stringop-overflow)
  endif()
endfunction()
