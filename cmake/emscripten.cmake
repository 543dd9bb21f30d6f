# emscripten.cmake -- what every target of the WebAssembly build shares: the node modules emcc's
# own scripts need, C++ exceptions in WebAssembly, and the loader left out.
#
# Debian's emscripten runs node scripts that need `acorn`, which Debian keeps under
# /usr/share/nodejs where node does not look: every compile and link step gets NODE_PATH through
# a launcher, so `emcmake cmake ... && cmake --build ...` is all anyone types.
# (The toolchain confines find_path to its sysroot; these are the build machine's own folders.)
find_path(SPRINTFILTER_EMCC_NODE_MODULES acorn/package.json
  PATHS /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "where the node modules emcc's scripts need (acorn) are")
if(SPRINTFILTER_EMCC_NODE_MODULES)
  set(node_path ${SPRINTFILTER_EMCC_NODE_MODULES})
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    string(APPEND node_path ":$ENV{NODE_PATH}")
  endif()
  set(launcher ${CMAKE_COMMAND} -E env "NODE_PATH=${node_path}")
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_${lang}_LINKER_LAUNCHER ${launcher})
  endforeach()
endif()

# The host side throws (a document that is not one, an unknown code page): WebAssembly's own
# exceptions, which cost nothing until one is thrown.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
