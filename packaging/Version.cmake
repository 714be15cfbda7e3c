# What names and numbers the programs and the package: the version from project(), and the
# application id that the window, the desktop file, the icon and the AppStream metadata share. A
# generated header behind the interface target mireloui_version hands both to the programs.
set(MIRELOUI_APP_ID org.mireloui.mireloui)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/version/version.h @ONLY)
add_library(mireloui_version INTERFACE)
target_include_directories(mireloui_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
