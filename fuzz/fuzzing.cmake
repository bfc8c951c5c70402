# Fuzz targets: fuzz/fuzz_NAME.cpp, one file each, with its seed corpus in fuzz/corpus/NAME and every input that
# ever crashed it in fuzz/crashes/NAME. Every build replays both through the target as an ordinary test; where
# clang is there, a sanitized libFuzzer build of the targets alone is made beside this one and each target
# fuzzes for a few seconds in the test run (fuzz/run.sh runs them longer).
set(PELLORA_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the test run")

file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)

find_program(PELLORA_CLANGXX NAMES clang++-14 clang++)
set(PELLORA_LIBFUZZER FALSE)
if(PELLORA_CLANGXX)
  execute_process(COMMAND ${PELLORA_CLANGXX} -print-runtime-dir OUTPUT_VARIABLE clang_runtime
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(EXISTS ${clang_runtime}/libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a)
    set(PELLORA_LIBFUZZER TRUE)
  endif()
endif()

if(PELLORA_LIBFUZZER)
  include(ExternalProject)
  ExternalProject_Add(fuzzers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${PELLORA_CLANGXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
else()
  message(STATUS "No clang with libFuzzer: the fuzz targets only replay their corpora")
endif()

foreach(target_source ${FUZZ_TARGETS})
  get_filename_component(target_name ${target_source} NAME_WE)
  string(REGEX REPLACE "^fuzz_" "" name ${target_name})
  add_executable(replay_${name} ${target_source} ${CMAKE_SOURCE_DIR}/fuzz/replay.cpp)
  target_link_libraries(replay_${name} PRIVATE pellora_report pellora_sheet)
  add_test(NAME fuzz_${name}_replay
           COMMAND replay_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name} ${CMAKE_SOURCE_DIR}/fuzz/crashes/${name})
  set_tests_properties(fuzz_${name}_replay PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS fuzz)
  if(PELLORA_LIBFUZZER)
    add_test(NAME fuzz_${name}
             COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR} ${PELLORA_FUZZ_SECONDS} ${name})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 120)
  endif()
endforeach()
