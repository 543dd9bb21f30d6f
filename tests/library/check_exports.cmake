# check_exports.cmake -- the built library's dynamic symbol table holds exactly the twenty entry
# points, and nothing else. Run with -DNM=<nm> -DLIBRARY=<file>.
set(expected
  VwAllocProc VwDoSpecial VwFreeProc VwGetData VwGetInfo VwGetRtns VwGetSectionData VwLocalDown
  VwLocalUp VwSetData VwSetSectionData VwSetSoRtn VwSetUser VwStreamClose VwStreamOpen VwStreamRead
  VwStreamReadRecord VwStreamSection VwStreamSeek VwStreamTell)

include(${CMAKE_CURRENT_LIST_DIR}/run_tool.cmake)
run_tool(table ${NM} -D --defined-only --format=posix ${LIBRARY})
string(REGEX MATCHALL "(^|\n)[^ \n]+" names "${table}")
list(TRANSFORM names STRIP)
list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()
