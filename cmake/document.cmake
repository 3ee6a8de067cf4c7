# The single document: the bundler assembles it from the skeleton, the module list, styles, scripts,
# data sets, the WebAssembly core and a service configuration; the companion files are copied beside it.
set(KELVARA_WASM_CORE "${CMAKE_SOURCE_DIR}/build/wasm/core/kelvara-core.js" CACHE FILEPATH
    "WebAssembly core (single-file JavaScript) built by the wasm preset")
file(GLOB_RECURSE KELVARA_DOC_INPUTS CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/app/*" "${CMAKE_SOURCE_DIR}/data/*.json")

function(kelvara_document out_dir config)
  add_custom_command(
    OUTPUT "${out_dir}/index.html"
    COMMAND kelvara_bundle_tool
            --root "${CMAKE_SOURCE_DIR}"
            --skeleton app/index.html --modules app/modules.txt --config "${config}"
            --file "core=${KELVARA_WASM_CORE}"
            --out "${out_dir}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/app/static" "${out_dir}"
    DEPENDS kelvara_bundle_tool ${KELVARA_DOC_INPUTS} "${KELVARA_WASM_CORE}"
    COMMENT "Bundling ${out_dir}/index.html"
    VERBATIM)
endfunction()

# build/dist: the shipped document (real service addresses); build/test-dist: the same document
# pointed at the local fixture server.
kelvara_document("${CMAKE_SOURCE_DIR}/build/dist" app/config/production.json)
kelvara_document("${CMAKE_SOURCE_DIR}/build/test-dist" app/config/test.json)
add_custom_target(kelvara_document ALL
  DEPENDS "${CMAKE_SOURCE_DIR}/build/dist/index.html" "${CMAKE_SOURCE_DIR}/build/test-dist/index.html")
