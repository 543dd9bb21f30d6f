# check_inlined.cmake -- GetByte has no body of its own in the optimised library: every byte the
# reader loop takes while the window lasts costs no call, and the loop calls FillBuffer, which
# runs only when the window is empty. Run with -DNM=<nm> -DOBJDUMP=<objdump> -DLIBRARY=<file>.
include(${CMAKE_CURRENT_LIST_DIR}/run_tool.cmake)
run_tool(symbols ${NM} -C ${LIBRARY})
if(symbols MATCHES "GetByte")
  string(REGEX MATCH "[^\n]*GetByte[^\n]*" line "${symbols}")
  message(FATAL_ERROR "GetByte was built out of line: ${line}")
endif()

run_tool(code ${OBJDUMP} -d -C --no-show-raw-insn ${LIBRARY})
string(REGEX MATCH "<sprint::ReadChunk[^>]*>:\n([^\n]+\n)+" reader "${code}")
if(reader STREQUAL "")
  message(FATAL_ERROR "no ReadChunk in the disassembly of ${LIBRARY}")
endif()
if(NOT reader MATCHES "call[^\n]*<sprint::FillBuffer")
  message(FATAL_ERROR "the reader loop does not refill the window through FillBuffer")
endif()
