# check_sprintcat.cmake -- runs sprintcat once and checks what it did; used as `cmake -P`.
#   SPRINTCAT      the program
#   LAUNCHER       command prefix that runs it (e.g. wine); '|'-separated, may be empty
#   ARGS           its arguments, '|'-separated
#   STDIN          file fed to its standard input (optional)
#   OUTPUT         file that receives its standard output
#   EXIT           expected exit status (default 0)
#   GOLDEN         file the output must equal byte for byte (optional)
#   STDOUT_MATCHES regular expression the output must match (optional)
#   STDERR_MATCHES regular expression for standard error, which must then be one line; without
#                  it standard error must be empty. Under a LAUNCHER only the match is required.
# An expected failure must leave standard output empty, unless STDOUT_MATCHES says what it holds
# (--identify prints its verdicts and exits with 3 when one is "not a Sprint document").
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" launcher "${LAUNCHER}")
string(REPLACE "|" ";" args "${ARGS}")
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
set(input_option)
if(STDIN)
  set(input_option INPUT_FILE "${STDIN}")
endif()

execute_process(COMMAND ${launcher} "${SPRINTCAT}" ${args}
  ${input_option}
  OUTPUT_FILE "${OUTPUT}"
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
file(READ "${OUTPUT}" out)
list(JOIN args " " shown)
set(shown "sprintcat ${shown}")

if(NOT rc STREQUAL EXIT)
  message(FATAL_ERROR "${shown}: exit status ${rc}, expected ${EXIT}\nstderr: ${err}")
endif()
if(NOT EXIT EQUAL 0 AND NOT DEFINED STDOUT_MATCHES AND NOT out STREQUAL "")
  message(FATAL_ERROR "${shown}: failed but printed on stdout:\n${out}")
endif()

if(DEFINED STDERR_MATCHES)
  if(NOT err MATCHES "${STDERR_MATCHES}")
    message(FATAL_ERROR "${shown}: stderr does not match '${STDERR_MATCHES}':\n${err}")
  endif()
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  if(NOT launcher AND NOT lines EQUAL 1)
    message(FATAL_ERROR "${shown}: stderr should be one line, but is:\n${err}")
  endif()
elseif(NOT launcher AND NOT err STREQUAL "")
  message(FATAL_ERROR "${shown}: unexpected stderr:\n${err}")
endif()

if(DEFINED STDOUT_MATCHES AND NOT out MATCHES "${STDOUT_MATCHES}")
  message(FATAL_ERROR "${shown}: stdout does not match '${STDOUT_MATCHES}':\n${out}")
endif()

if(DEFINED GOLDEN)
  if(NOT EXISTS "${GOLDEN}")
    message(FATAL_ERROR "${shown}: no golden file ${GOLDEN}; make it with tests/golden/update.sh BUILD_DIR")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${OUTPUT}" RESULT_VARIABLE differ)
  if(differ)
    set(detail "")
    find_program(DIFF diff)
    if(DIFF)
      execute_process(COMMAND "${DIFF}" -u "${GOLDEN}" "${OUTPUT}" OUTPUT_VARIABLE detail)
      string(SUBSTRING "${detail}" 0 6000 detail)
    endif()
    message(FATAL_ERROR "${shown}: the output ${OUTPUT} differs from ${GOLDEN}\n${detail}\n"
      "If the change is intended, review it and run tests/golden/update.sh BUILD_DIR.")
  endif()
endif()
