# check_output.cmake -- sprintcat's output ends: -o written whole or not at all, and failed writes
# reported; used as `cmake -P`.
#   SPRINTCAT  the program          DIR     a scratch directory of this test's own
#   SAMPLE     a sample document    GOLDEN  its text form
#   MODE       output_file | missing_document | full_disk | closed_pipe | fifo_output | fifo_input
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
set(out "${DIR}/out.txt")

function(expect_only_file name)
  file(GLOB left RELATIVE "${DIR}" "${DIR}/*")
  if(NOT left STREQUAL "${name}")
    message(FATAL_ERROR "the directory holds '${left}', expected only '${name}' (no temporary file left)")
  endif()
endfunction()

if(MODE STREQUAL "output_file")
  execute_process(COMMAND "${SPRINTCAT}" -o "${out}" "${SAMPLE}" RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT stdout STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "sprintcat -o: exit ${rc}, stdout '${stdout}', stderr '${err}'")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${out}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "sprintcat -o: ${out} differs from ${GOLDEN}")
  endif()
  expect_only_file(out.txt)
elseif(MODE STREQUAL "missing_document")
  # A failed conversion leaves an earlier output as it was, and no temporary file.
  file(WRITE "${out}" "earlier output\n")
  execute_process(COMMAND "${SPRINTCAT}" -o "${out}" "${DIR}/no-such.spr" RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ "${out}" kept)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "^sprintcat: cannot open '[^']*no-such.spr': " OR NOT kept STREQUAL "earlier output\n")
    message(FATAL_ERROR "sprintcat -o with a missing document: exit ${rc}, stderr '${err}', output now '${kept}'")
  endif()
  expect_only_file(out.txt)
elseif(MODE STREQUAL "full_disk")
  foreach(args "--help" "${SAMPLE}" "--to;trace;${SAMPLE}")
    execute_process(COMMAND sh -c "exec \"$0\" \"$@\" > /dev/full" "${SPRINTCAT}" ${args}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 1 OR NOT err MATCHES "^sprintcat: cannot write standard output: No space left on device\n$")
      message(FATAL_ERROR "sprintcat ${args} > /dev/full: exit ${rc}, stderr '${err}'")
    endif()
  endforeach()
elseif(MODE STREQUAL "closed_pipe")
  # A trace far longer than a pipe holds, read by a reader that stops after one byte: sprintcat
  # ends quietly, by the closed pipe's signal (status 128 + 13 in the shell), as cat does.
  string(REPEAT "A line of text.\r\n" 20000 body)
  file(WRITE "${DIR}/long.spr" "${body}")
  execute_process(COMMAND sh -c "{ \"$0\" --to trace \"$1/long.spr\" 2> \"$1/err\"; echo $? > \"$1/status\"; } | head -c 1 > /dev/null"
    "${SPRINTCAT}" "${DIR}" RESULT_VARIABLE rc)
  file(READ "${DIR}/status" status)
  file(READ "${DIR}/err" err)
  if(NOT status STREQUAL "141\n" OR NOT err STREQUAL "")
    message(FATAL_ERROR "sprintcat into a closed pipe: status ${status}, stderr '${err}'")
  endif()
elseif(MODE STREQUAL "fifo_output")
  # A pipe named as the output is written to, not replaced by a file.
  execute_process(COMMAND sh -c "mkfifo \"$1/fifo\" && { \"$0\" -o \"$1/fifo\" \"$2\" & timeout 30 cat \"$1/fifo\" > \"$1/read\"; wait $!; } && test -p \"$1/fifo\""
    "${SPRINTCAT}" "${DIR}" "${SAMPLE}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${DIR}/read" RESULT_VARIABLE differ)
  if(NOT rc EQUAL 0 OR differ)
    message(FATAL_ERROR "sprintcat -o FIFO: exit ${rc} (1: the FIFO was replaced), stderr '${err}', output differs: ${differ}")
  endif()
elseif(MODE STREQUAL "fifo_input")
  # A pipe named as the document cannot seek: it is read through a temporary copy.
  execute_process(COMMAND sh -c "mkfifo \"$1/fifo\" && { cat \"$2\" > \"$1/fifo\" & timeout 30 \"$0\" \"$1/fifo\" > \"$1/out\"; }"
    "${SPRINTCAT}" "${DIR}" "${SAMPLE}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${DIR}/out" RESULT_VARIABLE differ)
  if(NOT rc EQUAL 0 OR differ OR NOT err STREQUAL "")
    message(FATAL_ERROR "sprintcat FIFO: exit ${rc}, stderr '${err}', output differs: ${differ}")
  endif()
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
