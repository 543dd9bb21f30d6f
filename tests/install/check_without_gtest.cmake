# check_without_gtest.cmake -- the README's main job on a machine without GoogleTest: a fresh
# configure says in one line that the tests are skipped, builds sprintcat, and it converts a
# sample as the full build's does. `cmake -P`; WORK is made afresh.
#   SOURCE, WORK, GENERATOR, MAKE_PROGRAM, C_COMPILER, CXX_COMPILER   the configure
#   SPRINTCAT, SAMPLE   the full build's program and a sample
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
# CMAKE_DISABLE_FIND_PACKAGE_GTest makes find_package(GTest) find nothing, as on such a machine.
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
    "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure without GoogleTest failed (${rc}):\n${out}\n${err}")
endif()
string(REGEX MATCHALL "[^\n]*GoogleTest[^\n]*" mentions "${out}${err}")
if(NOT mentions STREQUAL "-- GoogleTest not found (Debian: libgtest-dev): the tests are skipped")
  message(FATAL_ERROR "configure should say once that the tests are skipped, but says:\n${mentions}\n${err}")
endif()
if(err MATCHES "CMake (Warning|Error)")
  message(FATAL_ERROR "configure without GoogleTest warns:\n${err}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}" --target sprintcat -j 4
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "build without GoogleTest failed (${rc}):\n${out}\n${err}")
endif()

execute_process(COMMAND "${WORK}/sprintcat" --to text "${SAMPLE}" OUTPUT_VARIABLE fresh RESULT_VARIABLE rc)
execute_process(COMMAND "${SPRINTCAT}" --to text "${SAMPLE}" OUTPUT_VARIABLE full)
if(NOT rc EQUAL 0 OR NOT fresh STREQUAL full)
  message(FATAL_ERROR "the sprintcat built without GoogleTest converts ${SAMPLE} otherwise (exit ${rc}):\n${fresh}")
endif()
