# The single document: the bundler assembles it from the skeleton, the module list, styles, scripts,
# data sets, the WebAssembly core and a service configuration; the companion files are copied beside it.
set(KELVARA_WASM_CORE "${CMAKE_SOURCE_DIR}/build/wasm/core/kelvara-core.js" CACHE FILEPATH
    "WebAssembly core (single-file JavaScript) built by the wasm preset")
file(GLOB_RECURSE KELVARA_DOC_INPUTS CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/app/*" "${CMAKE_SOURCE_DIR}/data/*.json")

# The release number has one source, the project's VERSION: the document reads it from its service
# configuration (KLVR_CONFIG.version, {{version}} in the skeleton) and the service worker's cache is
# named after it ("klvr-v" and its digits, 2.1.3 → klvr-v213).
string(REPLACE "." "" KELVARA_VERSION_DIGITS "${KELVARA_VERSION}")
set(KELVARA_SW_CACHE "klvr-v${KELVARA_VERSION_DIGITS}")

# A service configuration with the release number added, written into the build tree at configure
# time (the configuration file is a configure dependency, so an edit re-runs it).
function(kelvara_config_with_version config out_var)
  set(src "${CMAKE_SOURCE_DIR}/${config}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
  file(READ "${src}" json)
  string(JSON json SET "${json}" version "\"${KELVARA_VERSION}\"")
  get_filename_component(name "${config}" NAME)
  set(out "${CMAKE_BINARY_DIR}/config/${name}")
  file(WRITE "${out}.new" "${json}\n")
  file(COPY_FILE "${out}.new" "${out}" ONLY_IF_DIFFERENT)
  file(REMOVE "${out}.new")
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Extra arguments after the configuration are passed to the bundler (e.g. --data json).
function(kelvara_document out_dir config)
  kelvara_config_with_version("${config}" versioned)
  add_custom_command(
    OUTPUT "${out_dir}/index.html"
    COMMAND kelvara_bundle_tool
            --root "${CMAKE_SOURCE_DIR}"
            --skeleton app/index.html --modules app/modules.txt --config "${versioned}"
            --file "core=${KELVARA_WASM_CORE}" ${ARGN}
            --out "${out_dir}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/app/static" "${out_dir}"
    COMMAND ${CMAKE_COMMAND} "-DSRC=${CMAKE_SOURCE_DIR}/app/static/sw" "-DDST=${out_dir}/sw"
            "-DCACHE=${KELVARA_SW_CACHE}" -P "${CMAKE_SOURCE_DIR}/cmake/stamp-sw.cmake"
    DEPENDS kelvara_bundle_tool ${KELVARA_DOC_INPUTS} "${KELVARA_WASM_CORE}" "${versioned}"
            "${CMAKE_SOURCE_DIR}/cmake/stamp-sw.cmake"
    COMMENT "Bundling ${out_dir}/index.html"
    VERBATIM)
endfunction()

# build/dist: the shipped document (real service addresses), its data sets stored compressed and
# its text all ASCII for opening from disk (the launcher carries it; the browser decodes and parses
# one-byte text faster); build/web: the same document for a web host, its data
# sets stored as JSON, which the host's brotli or gzip compresses far better on the wire;
# build/test-dist: the launcher's document pointed at the local fixture server.
kelvara_document("${CMAKE_SOURCE_DIR}/build/dist" app/config/production.json --text ascii)
kelvara_document("${CMAKE_SOURCE_DIR}/build/web" app/config/production.json --data json)
kelvara_document("${CMAKE_SOURCE_DIR}/build/test-dist" app/config/test.json --text ascii)
add_custom_target(kelvara_document ALL
  DEPENDS "${CMAKE_SOURCE_DIR}/build/dist/index.html" "${CMAKE_SOURCE_DIR}/build/web/index.html"
          "${CMAKE_SOURCE_DIR}/build/test-dist/index.html")
