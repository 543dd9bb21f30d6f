# packaging.cmake -- `cpack -G DEB` in the build: a Debian package of what `cmake --install` puts
# in place (sprintcat with its manual page and bash completion, the library with its SONAME link,
# the header, the CMake package and the pkg-config file), under /usr. The Python package is left
# out (its own install component): the wheel is how it is installed.
set(CPACK_PACKAGE_NAME sprintfilter)
set(CPACK_PACKAGE_VENDOR "sprintfilter")
set(CPACK_PACKAGE_CONTACT "sprintfilter developers <sprintfilter@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sprint word-processor documents: filter library and sprintcat converter")
set(CPACK_PACKAGE_DESCRIPTION
  "A filter library that reads documents of the Sprint word processor for a document-viewing host,
and sprintcat, which converts them to text, HTML, RTF or the filter's call trace.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the default install component: not the Python package's.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # sprintfilter_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The dependencies are what dpkg-shlibdeps finds the programs and library linked with; the
# library's own shlibs file and ldconfig trigger come with it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_GENERATOR DEB)
include(CPack)
