# Every dependency comes from Debian: its packages, installed by scripts/setup, or for Windows its source
# packages, cross-built by scripts/setup-windows. The build downloads nothing.
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)

if(WIN32)
  # The static libraries scripts/setup-windows cross-builds from Debian's sources (cmake/mingw-w64.cmake
  # searches its prefix). TLS is Schannel inside libcurl; digests and random bytes are Windows' own.
  set(ZLIB_USE_STATIC_LIBS ON)  # libcurl's and the simulator's zlib: mingw-w64's libz.a
  find_package(CURL REQUIRED CONFIG)
  find_package(re2 REQUIRED CONFIG)
  # Named as pkg-config names them on Linux, so every target links the same names on both systems.
  add_library(PkgConfig::CURL ALIAS CURL::libcurl)
  add_library(PkgConfig::RE2 ALIAS re2::re2)
  # cpp-httplib's whole header, compiled header-only into each user; without OpenSSL here.
  find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
  add_library(httplib_headers INTERFACE)
  target_include_directories(httplib_headers SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
  target_link_libraries(httplib_headers INTERFACE ws2_32 Threads::Threads)
  # mirelo apply's plans: toml++'s headers, copied from Debian's package, used header-only.
  find_path(TOMLPLUSPLUS_INCLUDE_DIR toml++/toml.h REQUIRED)
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
  target_include_directories(tomlplusplus::tomlplusplus SYSTEM INTERFACE ${TOMLPLUSPLUS_INCLUDE_DIR})
  target_compile_definitions(tomlplusplus::tomlplusplus INTERFACE TOML_HEADER_ONLY=1)
else()
  find_package(PkgConfig REQUIRED)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto SSL)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
  pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
  # mirelo apply's plans.
  find_package(tomlplusplus 3 REQUIRED)

  # Debian ships cpp-httplib as a compiled library (libcpp-httplib.so) built with OpenSSL, zlib and brotli:
  # its header only declares most functions, and the members of Request/Client depend on these macros, so
  # every user must compile with the same three definitions and link the library, or it breaks the ABI.
  find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
  find_library(HTTPLIB_LIBRARY NAMES cpp-httplib REQUIRED)
  add_library(httplib_headers INTERFACE)
  target_include_directories(httplib_headers SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
  target_compile_definitions(httplib_headers INTERFACE
    CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
  target_link_libraries(httplib_headers INTERFACE ${HTTPLIB_LIBRARY} OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
endif()

if(MIRELO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MIRELO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
