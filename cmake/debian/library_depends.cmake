# library_depends.cmake -- run by cpack (CPACK_PROJECT_CONFIG_FILE): the library package's Depends,
# found by dpkg-shlibdeps in the built library. CPack's own dpkg-shlibdeps run would also write
# maintainer scripts that call ldconfig; the package has the ldconfig trigger instead.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(SPRINTFILTER_SHLIBDEPS dpkg-shlibdeps)
if(NOT SPRINTFILTER_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps is missing (Debian package dpkg-dev): it finds the library package's dependencies")
endif()
# dpkg-shlibdeps reads debian/control below the directory it runs in; an empty one will do.
set(shlibdeps_dir "${CPACK_SPRINTFILTER_DEBIAN_DIR}/shlibdeps")
file(WRITE "${shlibdeps_dir}/debian/control" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${SPRINTFILTER_SHLIBDEPS} -O "${CPACK_SPRINTFILTER_LIBRARY}"
  WORKING_DIRECTORY "${shlibdeps_dir}" OUTPUT_VARIABLE shlibdeps ERROR_VARIABLE shlibdeps_errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT shlibdeps MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps ${CPACK_SPRINTFILTER_LIBRARY} failed:\n${shlibdeps}${shlibdeps_errors}")
endif()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
