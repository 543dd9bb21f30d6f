# run_tool.cmake -- shared by the library checks: run_tool(<out> <command>...) runs one binutils
# command on the library and puts its output in <out>, or stops the check naming the command.
function(run_tool out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(GET ARGN 0 tool)
    message(FATAL_ERROR "${tool} could not read ${LIBRARY}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()
