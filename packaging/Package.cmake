# The Debian package, made by CPack from the install rules: build/package/mireloui_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manage AWG connections and routes of a Keenetic router")
set(CPACK_PACKAGE_DESCRIPTION
    "Works on a Keenetic home router through the router's own HTTP management\n"
    "interface: lists its WireGuard interfaces, creates an AWG connection from\n"
    "a configuration file and waits until it is connected, adds static routes\n"
    "through an interface from route-list files and addresses, and deletes an\n"
    "interface's user routes.\n"
    "\n"
    "The package holds the desktop program (mireloui, a window with a page in\n"
    "Russian), its web mode for machines without a desktop (mireloui-devserver)\n"
    "and the command-line edition (mirelo).")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIRELOUI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(MIRELOUI_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MIRELOUI_HOMEPAGE}")
endif()
# Run-time dependencies come from the programs' shared libraries, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
