# check_install.cmake -- installs BUILD into PREFIX and runs the installed sprintcat; `cmake -P`.
#   BUILD, PREFIX        the build to install and where (made afresh)
#   SPRINTCAT, SAMPLE    the built program and a sample, to compare the installed one's output with
#   VERSION              the project's version
#   BINDIR, LIBDIR, MANDIR  the install's directories, relative to PREFIX
# The installed sprintcat must find the installed library by itself (no --filter), from its
# own directory: nothing of the build may be used.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "${shown}: exit status ${rc}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
run("${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}")

set(installed "${PREFIX}/${BINDIR}/sprintcat")
foreach(file "${installed}" "${PREFIX}/${LIBDIR}/libsprintfilter.so" "${PREFIX}/${MANDIR}/man1/sprintcat.1")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "the install did not put ${file} in place")
  endif()
endforeach()

file(READ "${PREFIX}/${MANDIR}/man1/sprintcat.1" manual)
if(NOT manual MATCHES "\n\\.TH SPRINTCAT 1 \"[^\"]*\" \"sprintfilter ${VERSION}\"")
  message(FATAL_ERROR "the manual page's .TH line does not name version ${VERSION}")
endif()

# The library it loads is the installed one.
run("${installed}" --version)
if(NOT out MATCHES "^sprintcat ${VERSION}\nfilter library: ([^\n]*), built ")
  message(FATAL_ERROR "installed sprintcat --version:\n${out}")
endif()
file(REAL_PATH "${CMAKE_MATCH_1}" loaded)
file(REAL_PATH "${PREFIX}/${LIBDIR}/libsprintfilter.so" expected)
if(NOT loaded STREQUAL expected)
  message(FATAL_ERROR "the installed sprintcat loads ${loaded}, not the installed ${expected}")
endif()

run("${installed}" --to text "${SAMPLE}")
set(from_install "${out}")
run("${SPRINTCAT}" --to text "${SAMPLE}")
if(NOT from_install STREQUAL out OR out STREQUAL "")
  message(FATAL_ERROR "the installed sprintcat converts ${SAMPLE} otherwise than the built one:\n${from_install}")
endif()
