# Writes the package's copyright file (Debian's machine-readable format): the program itself, what
# is compiled into it from header-only libraries, and the page's npm packages, read from the page's
# lock file: every package the page needs at run time (svelte and what it depends on), since the
# minified page carries the parts of them it uses. Each licence's text comes from packaging/licences/.

# npm's licence names as Debian spells them.
function(mireloui_debian_licence_name npm_name out)
  if(npm_name STREQUAL "MIT")
    set(${out} Expat PARENT_SCOPE)
  elseif(npm_name STREQUAL "BSD-3-Clause")
    set(${out} BSD-3-clause PARENT_SCOPE)
  else()
    set(${out} ${npm_name} PARENT_SCOPE)
  endif()
endfunction()

# The first "Copyright ..." line of an npm package's licence file, markdown links as "text (address)";
# the package's authors when its licence names nobody.
function(mireloui_npm_copyright package_dir package_name out)
  set(holder "the ${package_name} authors")
  file(GLOB licence_files "${package_dir}/[Ll][Ii][Cc][Ee][Nn][SsCc][Ee]*")
  if(licence_files)
    list(GET licence_files 0 licence_file)
    file(STRINGS "${licence_file}" lines REGEX "^[ \t]*Copyright[ \t]+[^\"]" LIMIT_COUNT 1)
    if(lines)
      string(REGEX REPLACE "^[ \t]*Copyright[ \t]+(\\([cC]\\)[ \t]+)?" "" holder "${lines}")
      string(REGEX REPLACE "\\[([^]]*)\\]\\(([^)]*)\\)" "\\1 (\\2)" holder "${holder}")
    endif()
  endif()
  set(${out} "${holder}" PARENT_SCOPE)
endfunction()

# Appends "Files/Copyright/License" paragraphs of the page's run-time npm packages to the variable
# named `text_var` and their licences to the list named `licences_var`.
function(mireloui_npm_paragraphs frontend_dir text_var licences_var)
  set(lock_file "${frontend_dir}/package-lock.json")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${lock_file}")
  file(READ "${lock_file}" lock)
  string(JSON package_count LENGTH "${lock}" packages)
  math(EXPR last "${package_count} - 1")
  set(paragraphs "")
  set(found ${${licences_var}})
  foreach(index RANGE ${last})
    string(JSON path MEMBER "${lock}" packages ${index})
    string(JSON dev ERROR_VARIABLE no_dev GET "${lock}" packages "${path}" dev)
    if(path STREQUAL "" OR dev STREQUAL "ON")
      continue()
    endif()
    string(JSON version GET "${lock}" packages "${path}" version)
    string(JSON npm_licence GET "${lock}" packages "${path}" license)
    string(REGEX REPLACE "^.*node_modules/" "" name "${path}")
    mireloui_debian_licence_name("${npm_licence}" licence)
    mireloui_npm_copyright("${frontend_dir}/${path}" "${name}" holder)
    string(APPEND paragraphs "\nFiles: frontend/${path}/*\nComment: npm package ${name} ${version}, in the page\n"
                             "Copyright: ${holder}\nLicense: ${licence}\n")
    list(APPEND found ${licence})
  endforeach()
  set(${text_var} "${${text_var}}${paragraphs}" PARENT_SCOPE)
  set(${licences_var} ${found} PARENT_SCOPE)
endfunction()

# Appends one standalone "License:" paragraph per licence named, with its text, to the variable
# named `text_var`.
function(mireloui_licence_paragraphs licences text_var)
  list(REMOVE_DUPLICATES licences)
  list(SORT licences)
  set(paragraphs "")
  foreach(licence IN LISTS licences)
    set(text_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/licences/${licence}")
    if(NOT EXISTS "${text_file}")
      message(FATAL_ERROR "copyright file: no text for the licence \"${licence}\"; add it as ${text_file}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${text_file}")
    file(READ "${text_file}" licence_text)
    string(APPEND paragraphs "\nLicense: ${licence}\n${licence_text}")
  endforeach()
  set(${text_var} "${${text_var}}${paragraphs}" PARENT_SCOPE)
endfunction()

# `bundled` is a list of "files|copyright|licence|comment" entries for libraries compiled in.
function(mireloui_write_copyright output bundled)
  set(source "")
  if(MIRELOUI_HOMEPAGE)
    set(source "Source: ${MIRELOUI_HOMEPAGE}\n")
  endif()
  # The program's own licence, as LICENSE at the top of the sources has it (Debian calls MIT "Expat").
  set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
           "Upstream-Name: ${PROJECT_NAME}\n${source}"
           "\nFiles: *\nCopyright: 2026 the ${PROJECT_NAME} developers\nLicense: Expat\n")
  string(JOIN "" text ${text})
  set(licences Expat)
  foreach(entry IN LISTS bundled)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 files)
    list(GET fields 1 holder)
    list(GET fields 2 licence)
    list(GET fields 3 comment)
    string(APPEND text "\nFiles: ${files}\nComment: ${comment}\nCopyright: ${holder}\nLicense: ${licence}\n")
    list(APPEND licences ${licence})
  endforeach()
  mireloui_npm_paragraphs("${PROJECT_SOURCE_DIR}/frontend" text licences)
  mireloui_licence_paragraphs("${licences}" text)
  file(WRITE "${output}" "${text}")
endfunction()
