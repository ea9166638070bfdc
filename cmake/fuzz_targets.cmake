# One libFuzzer program per fuzz/*_fuzz.cpp, linked against the whole
# library stack, so that a change to any header or source the target uses
# rebuilds it. `cmake --build build-fuzz --target fuzzers` builds them all.
file(GLOB ORVANE_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
add_custom_target(fuzzers)
foreach(src ${ORVANE_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE orvane_cli orvane_commands orvane_online orvane_analysis
                        orvane_profiles orvane_contract orvane_engine orvane_args orvane_base
                        ${ORVANE_SHARED_PDF_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(fuzzers ${name})
endforeach()
