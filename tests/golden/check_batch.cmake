# check_batch.cmake -- sprintcat -O over good and bad documents; used as `cmake -P`.
#   SPRINTCAT  the program;  LAUNCHER  command prefix that runs it ('|'-separated, may be empty)
#   EXAMPLES   the sample documents;  UNIX_TEXT  a file that is not a Sprint document
#   WORK       a directory of the test's own, made afresh
# The batch holds four samples, a missing file, a file that is not a Sprint document, and one
# whose output cannot be put in place (a directory stands at its name), so that its conversion
# fails at the very end. Each bad one must be named, the others converted whole, nothing of the
# bad ones left behind, and "4 converted, 1 refused, 2 failed" must end standard error (the file
# that is not a Sprint document is refused; the missing one and the one in the way failed).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" launcher "${LAUNCHER}")

file(REMOVE_RECURSE "${WORK}")
set(out "${WORK}/out")
file(MAKE_DIRECTORY "${out}/attributes.txt")
set(good alignedtabs formatlines sample)
set(inputs)
foreach(name ${good} attributes)
  list(APPEND inputs "${EXAMPLES}/${name}.spr")
endforeach()
# A fourth good one, under a name with no extension.
file(COPY_FILE "${EXAMPLES}/sample.spr" "${WORK}/report")
list(APPEND inputs "${WORK}/report" "${WORK}/no-such.spr" "${UNIX_TEXT}")
list(APPEND good report)

execute_process(COMMAND ${launcher} "${SPRINTCAT}" --to text -O "${out}" -j 3 ${inputs}
  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc)
set(shown "sprintcat --to text -O ${out} -j 3 ...")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "${shown}: exit status ${rc}, expected 1\nstderr: ${stderr}")
endif()
if(NOT stdout STREQUAL "")
  message(FATAL_ERROR "${shown}: printed on stdout:\n${stdout}")
endif()
foreach(expected
    "\nsprintcat: cannot write '[^'\n]*attributes.txt': [^\n]* \\(converting '[^'\n]*attributes.spr'\\)\n"
    "\nsprintcat: cannot open '[^'\n]*no-such.spr': [^\n]*\n"
    "\nsprintcat: '[^'\n]*check_sprintcat.cmake' is not a Sprint document: Unix text[^\n]*\n"
    "\n4 converted, 1 refused, 2 failed\n$")
  if(NOT "\n${stderr}" MATCHES "${expected}")
    message(FATAL_ERROR "${shown}: stderr does not match '${expected}':\n${stderr}")
  endif()
endforeach()
if(NOT launcher)
  string(REGEX MATCHALL "\n" lines "${stderr}")
  list(LENGTH lines count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "${shown}: stderr should be 4 lines (no progress line off a terminal):\n${stderr}")
  endif()
endif()

# The good outputs are what a conversion of each alone gives, byte for byte.
foreach(name ${good})
  set(input "${EXAMPLES}/${name}.spr")
  if(name STREQUAL "report")
    set(input "${WORK}/report")
  endif()
  execute_process(COMMAND ${launcher} "${SPRINTCAT}" --to text -o "${WORK}/${name}.alone" "${input}"
    RESULT_VARIABLE alone_rc)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/${name}.alone" "${out}/${name}.txt"
    RESULT_VARIABLE differ)
  if(NOT alone_rc EQUAL 0 OR differ)
    message(FATAL_ERROR "${out}/${name}.txt is not what 'sprintcat --to text ${input}' gives")
  endif()
endforeach()

# Nothing else: no output of the refused or missing files, no temporary file left.
file(GLOB_RECURSE left RELATIVE "${out}" LIST_DIRECTORIES true "${out}/*")
list(SORT left)
set(expected alignedtabs.txt attributes.txt formatlines.txt report.txt sample.txt)
if(NOT left STREQUAL expected)
  message(FATAL_ERROR "${out} holds '${left}', expected '${expected}'")
endif()

# Refused before any work: a FILE whose output would replace it, and a second FILE with the
# first one's output name. The FILE itself is left as it was.
set(own "${WORK}/own")
file(MAKE_DIRECTORY "${own}")
file(COPY_FILE "${EXAMPLES}/sample.spr" "${own}/self.txt")
file(COPY_FILE "${EXAMPLES}/sample.spr" "${own}/twin.spr")
execute_process(COMMAND ${launcher} "${SPRINTCAT}" --to text -O "${own}" "${own}/self.txt" "${own}/twin.spr"
    "${EXAMPLES}/../tests/golden/../../examples/sample.spr" "${EXAMPLES}/sample.spr"
  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc)
foreach(expected
    "\nsprintcat: cannot convert '[^'\n]*self.txt': its output '[^'\n]*self.txt' is the file itself\n"
    "\nsprintcat: cannot convert '[^'\n]*examples/sample.spr': its output '[^'\n]*sample.txt' is that of '[^'\n]*examples/sample.spr'\n"
    "\n2 converted, 2 refused, 0 failed\n$")
  if(NOT rc EQUAL 1 OR NOT "\n${stderr}" MATCHES "${expected}")
    message(FATAL_ERROR "-O into the FILEs' own directory: exit ${rc}, stderr does not match '${expected}':\n${stderr}")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXAMPLES}/sample.spr" "${own}/self.txt" RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "${own}/self.txt was written over")
endif()

# Each page of a batch is what sprintcat gives for its FILE alone, title included.
set(pages "${WORK}/pages")
execute_process(COMMAND ${launcher} "${SPRINTCAT}" --to html -O "${pages}" "${EXAMPLES}/sample.spr"
  ERROR_VARIABLE stderr RESULT_VARIABLE rc)
execute_process(COMMAND ${launcher} "${SPRINTCAT}" --to html -o "${WORK}/sample.alone.html" "${EXAMPLES}/sample.spr")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/sample.alone.html" "${pages}/sample.html"
  RESULT_VARIABLE differ)
if(NOT rc EQUAL 0 OR differ)
  message(FATAL_ERROR "sprintcat --to html -O: exit ${rc}, stderr '${stderr}'; ${pages}/sample.html is not what 'sprintcat --to html' gives")
endif()

# --keep-folders: a/report.spr and b/report.spr, which clash without it, each in its folder under
# DIR, named relatively or absolutely under the current directory; a FILE outside it is refused.
set(tree "${WORK}/tree")
file(MAKE_DIRECTORY "${tree}/a" "${tree}/b/deep")
foreach(place a b/deep)
  file(COPY_FILE "${EXAMPLES}/sample.spr" "${tree}/${place}/report.spr")
endforeach()
execute_process(COMMAND ${launcher} "${SPRINTCAT}" -O "${tree}/out" a/report.spr b/deep/report.spr
  WORKING_DIRECTORY "${tree}" ERROR_VARIABLE stderr RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT stderr MATCHES "its output '[^'\n]*report.txt' is that of 'a/report.spr'\n1 converted, 1 refused, 0 failed\n$")
  message(FATAL_ERROR "-O without --keep-folders over two report.spr: exit ${rc}, stderr:\n${stderr}")
endif()
file(REMOVE_RECURSE "${tree}/out")
execute_process(COMMAND ${launcher} "${SPRINTCAT}" -O out --keep-folders a/report.spr "${tree}/b/deep/report.spr"
    "${EXAMPLES}/sample.spr"
  WORKING_DIRECTORY "${tree}" ERROR_VARIABLE stderr RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT stderr MATCHES "^sprintcat: cannot convert '[^'\n]*sample.spr': it is not under the current directory, so '--keep-folders' has no folder for it in 'out'\n2 converted, 1 refused, 0 failed\n$")
  message(FATAL_ERROR "-O --keep-folders: exit ${rc}, stderr:\n${stderr}")
endif()
file(GLOB_RECURSE left RELATIVE "${tree}/out" "${tree}/out/*")
list(SORT left)
if(NOT left STREQUAL "a/report.txt;b/deep/report.txt")
  message(FATAL_ERROR "-O out --keep-folders left '${left}', not a/report.txt and b/deep/report.txt")
endif()

# A folder under DIR that is a link leads outside DIR: --keep-folders refuses to write through it
# (POSIX only: under Wine a link reads as the folder it points to).
if(NOT launcher)
  file(MAKE_DIRECTORY "${tree}/elsewhere")
  file(REMOVE_RECURSE "${tree}/linked")
  file(MAKE_DIRECTORY "${tree}/linked")
  file(CREATE_LINK "${tree}/elsewhere" "${tree}/linked/a" SYMBOLIC)
  execute_process(COMMAND "${SPRINTCAT}" -O linked --keep-folders a/report.spr
    WORKING_DIRECTORY "${tree}" ERROR_VARIABLE stderr RESULT_VARIABLE rc)
  file(GLOB written "${tree}/elsewhere/*")
  if(NOT rc EQUAL 1 OR written OR NOT stderr MATCHES "^sprintcat: cannot write into 'linked/a': it is a link, and its outputs would not be under 'linked' \\(converting 'a/report.spr'\\)\n0 converted, 0 refused, 1 failed\n$")
    message(FATAL_ERROR "-O --keep-folders through a linked folder: exit ${rc}, wrote '${written}', stderr:\n${stderr}")
  endif()
endif()
