# packaging.cmake -- `cpack -G DEB` in the build: Debian packages of what `cmake --install` puts in
# place, one per install component, under /usr:
#   libsprintfilter1     (component library)      the shared library with its SONAME link
#   libsprintfilter-dev  (component development)  the header, the .so link, the CMake package and
#                                                 the pkg-config file
#   sprintcat            (component sprintcat)    the converter, its manual page, its bash completion
# The Python package is left out (its own component, python): the wheel is how it is installed.
find_program(SPRINTFILTER_GZIP gzip)
if(NOT SPRINTFILTER_GZIP)
  message(STATUS "gzip not found: no Debian packages (cpack -G DEB)")
  return()
endif()

set(CPACK_PACKAGE_NAME sprintfilter)
set(CPACK_PACKAGE_VENDOR sprintfilter)
# Every package's maintainer, and the changelog's signer.
set(CPACK_PACKAGE_CONTACT "sprintfilter developers <sprintfilter-devel@lists.sprintfilter.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development sprintcat)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION-RELEASE_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(SPRINTFILTER_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(library_package libsprintfilter${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libsprintfilter-dev)
set(CPACK_DEBIAN_SPRINTCAT_PACKAGE_NAME sprintcat)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_SPRINTCAT_PACKAGE_SECTION text)

set(about_filter
  "sprintfilter reads documents of the Sprint word processor for a
document-viewing host and turns them into calls on the host's output
routines: characters, attributes, paragraphs, tabs and page breaks, as the
document sets them.")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "filter library for Sprint word-processor documents
${about_filter}
.
This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "filter library for Sprint word-processor documents - development files
${about_filter}
.
This package holds what a host is built with: the C header, the link to the
library, its pkg-config file and its CMake package.")
set(CPACK_DEBIAN_SPRINTCAT_DESCRIPTION "converter of Sprint word-processor documents
sprintcat converts documents of the Sprint word processor to text, HTML, RTF,
ODT, DOCX, Markdown, JSON Lines or the filter's call trace, one at a time to
standard output or many at once into a folder.")

# The dependencies. sprintcat's on the C and C++ run time (and zlib) are what dpkg-shlibdeps finds
# it linked with. It loads the library at run time, which dpkg-shlibdeps cannot see, so that
# dependency is written here, on the same version. It loads the library by its SONAME
# (hosting/library_loader.h), which the library's own package holds.
set(CPACK_DEBIAN_SPRINTCAT_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SPRINTCAT_PACKAGE_DEPENDS
  "${library_package} (= ${SPRINTFILTER_DEBIAN_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${library_package} (= ${SPRINTFILTER_DEBIAN_VERSION})")
# The library's own: found by dpkg-shlibdeps at cpack time (cmake/debian/library_depends.cmake), since
# CPack's run of it would add maintainer scripts calling ldconfig. Its shlibs and symbols files and
# its ldconfig trigger come with it.
set(debian_dir ${CMAKE_BINARY_DIR}/debian)
set(CPACK_SPRINTFILTER_DEBIAN_DIR ${debian_dir})
set(CPACK_SPRINTFILTER_LIBRARY
  ${CMAKE_BINARY_DIR}/${CMAKE_SHARED_LIBRARY_PREFIX}sprintfilter${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/debian/library_depends.cmake)
file(WRITE ${debian_dir}/shlibs "libsprintfilter ${PROJECT_VERSION_MAJOR} ${library_package} (>= ${PROJECT_VERSION})\n")
# Its symbols file: the entry points the version script exports, each with the version it first
# came in (all of them in the first; a later entry would name its own).
set(SPRINTFILTER_ENTRIES_SINCE 1.0.0)
file(READ interface/sprintfilter.map exports)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS interface/sprintfilter.map)
string(REGEX REPLACE ".*global:(.*)local:.*" "\\1" exports "${exports}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" exports "${exports}")
list(SORT exports)
set(symbols "libsprintfilter.so.${PROJECT_VERSION_MAJOR} ${library_package} #MINVER#\n")
string(APPEND symbols "* Build-Depends-Package: libsprintfilter-dev\n")
foreach(name ${exports})
  string(APPEND symbols " ${name}@Base ${SPRINTFILTER_ENTRIES_SINCE}\n")
endforeach()
file(WRITE ${debian_dir}/symbols "${symbols}")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${debian_dir}/shlibs ${debian_dir}/symbols
  ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

# Each package's documents, as Debian has them: the copyright, the changelog compressed, lintian's
# overrides (cmake/debian/lintian-overrides says why), and sprintcat's manual page compressed
# (`gzip -9n`: no name or time stamp in it, so the same sources make the same package). Only a
# component's install, as cpack makes, puts them in place; `cmake --install` keeps the plain manual
# page and one copyright file (host/CMakeLists.txt, CMakeLists.txt).
configure_file(cmake/debian/changelog.in ${debian_dir}/changelog.Debian @ONLY)
configure_file(host/sprintcat.1 ${debian_dir}/sprintcat.1 COPYONLY)
set(compressed)
foreach(name changelog.Debian sprintcat.1)
  add_custom_command(OUTPUT ${debian_dir}/${name}.gz
    COMMAND ${SPRINTFILTER_GZIP} -9nkf ${name}
    WORKING_DIRECTORY ${debian_dir} DEPENDS ${debian_dir}/${name} VERBATIM)
  list(APPEND compressed ${debian_dir}/${name}.gz)
endforeach()
add_custom_target(sprintfilter_debian_documents ALL DEPENDS ${compressed})

set(debian_packages ${library_package} libsprintfilter-dev sprintcat)  # in the order of CPACK_COMPONENTS_ALL
foreach(component package IN ZIP_LISTS CPACK_COMPONENTS_ALL debian_packages)
  install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME ${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} RENAME copyright
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${debian_dir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${debian_dir}/sprintcat.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT sprintcat EXCLUDE_FROM_ALL)
include(CPack)
