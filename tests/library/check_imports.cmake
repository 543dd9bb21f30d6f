# check_imports.cmake -- the built library takes memory only through its memory layer (calloc and
# free here): no malloc, realloc or operator new is imported, and nothing of the C++ run time.
# Run with -DNM=<nm> -DLIBRARY=<file>.
include(${CMAKE_CURRENT_LIST_DIR}/run_tool.cmake)
run_tool(table ${NM} -D --undefined-only --format=posix ${LIBRARY})
# Posix format: "name type ...". Weak references (w) are the C run time's own hooks.
string(REGEX MATCHALL "(^|\n)[^ \n]+ U" names "${table}")
list(TRANSFORM names REPLACE "^\n?([^ ]+) U$" "\\1")
set(forbidden)
foreach(name ${names})
  if(name MATCHES "^(malloc|realloc|aligned_alloc|posix_memalign|_Znw|_Zna|__cxa_)" OR name MATCHES "@GLIBCXX_|@CXXABI_")
    list(APPEND forbidden ${name})
  endif()
endforeach()
if(forbidden)
  message(FATAL_ERROR "the library imports ${forbidden}")
endif()
