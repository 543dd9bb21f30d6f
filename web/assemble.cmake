# assemble.cmake -- puts the page and the module together from their parts (cmake -P):
#   index.html: the page's styles and script inline, and its worker's whole source (the core
#     with its .wasm inside, the API, the worker's loop) as a script block it starts the worker from;
#   sprintfilter.mjs: the API over the core module beside it.
# -DSOURCE_DIR=web/ -DINLINE_CORE=the single-file core -DSITE_DIR=where the site goes
foreach(part index.html page.css page.js worker.js sprintfilter_api.js sprintfilter.mjs.in)
  string(MAKE_C_IDENTIFIER ${part} name)
  file(READ ${SOURCE_DIR}/${part} ${name})
endforeach()
file(READ ${INLINE_CORE} core)

set(worker_source "${core}\n${sprintfilter_api_js}\n${worker_js}")
# Inside a script block nothing may close it early.
string(TOLOWER "${worker_source}${page_js}" lowered)
string(FIND "${lowered}" "</script" early)
if(NOT early EQUAL -1)
  message(FATAL_ERROR "a part of the page holds '</script', which would end its script block")
endif()

set(page "${index_html}")
string(REPLACE "/* @PAGE_CSS@ */" "${page_css}" page "${page}")
string(REPLACE "/* @WORKER_SOURCE@ */" "${worker_source}" page "${page}")
string(REPLACE "/* @PAGE_JS@ */" "${page_js}" page "${page}")
file(WRITE ${SITE_DIR}/index.html "${page}")

string(REPLACE "@SPRINTFILTER_API@" "${sprintfilter_api_js}" module "${sprintfilter_mjs_in}")
file(WRITE ${SITE_DIR}/sprintfilter.mjs "${module}")
