# Runs the real `bundle` executable on a tiny tree: one good build, then a module list that names
# a missing file, which must exit 1 with one line naming the module and the file.
#   cmake -DBUNDLE=<bundle executable> -DWORK=<scratch folder> -P cli_test.cmake
# Each run gets its own folder, so that two test runs at once do not share files.
string(RANDOM LENGTH 10 run_id)
set(WORK "${WORK}/${run_id}")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/app/index.html"
  "<head><!--@slot head-scripts--><!--@slot head-styles--></head>\n"
  "<body><!--@slot body-start--><!--@slot body-end--></body>\n")
file(WRITE "${WORK}/app/config.json" "{}")
file(WRITE "${WORK}/app/shell/util.js" "function util() {}\n")
file(WRITE "${WORK}/app/modules.txt" "main  script  app/shell/util.js\n")

set(args --root "${WORK}" --skeleton app/index.html --modules app/modules.txt
         --config app/config.json --out dist/index.html)

execute_process(COMMAND "${BUNDLE}" ${args} RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT EXISTS "${WORK}/dist/index.html")
  message(FATAL_ERROR "good build: exit ${code}, stderr: ${err}")
endif()
file(REMOVE "${WORK}/dist/index.html")

file(WRITE "${WORK}/app/modules.txt" "main  script  app/shell/util.js app/shell/missing.js\n")
execute_process(COMMAND "${BUNDLE}" ${args} RESULT_VARIABLE code ERROR_VARIABLE err)
set(expected "bundle: module main: app/shell/missing.js: file not found\n")
if(NOT code EQUAL 1)
  message(FATAL_ERROR "missing file: expected exit 1, got ${code}")
endif()
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "missing file: expected stderr [${expected}], got [${err}]")
endif()
if(EXISTS "${WORK}/dist/index.html" OR EXISTS "${WORK}/dist/index.html.tmp")
  message(FATAL_ERROR "missing file: an output file was left behind")
endif()
file(REMOVE_RECURSE "${WORK}")
