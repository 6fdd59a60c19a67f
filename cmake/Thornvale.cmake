# Build helpers shared by every folder.
#   tv_add_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   tv_add_test(name SOURCES ... [DEPS ...] [ENVIRONMENT VAR=VALUE])
#   tv_add_bench(name SOURCES ... [DEPS ...])
#   tv_add_fuzzer(name SOURCES ... [DEPS ...])  corpus: fuzz/<Unit>/corpus/<name>/
# Every target includes from the repository root: #include "engine/Tv6_System/IniFile.h".

set(TV_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(TV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

add_library(tv_options INTERFACE)
target_include_directories(tv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(tv_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:${TV_WARNINGS}>)
# The sanitizer builds keep line tables only (after the build type's -g, so they win): a report
# still names every frame's file and line, inlined ones too, while the objects shrink to a fraction
# and they compile and link faster.
if(TV_FUZZ)
  target_compile_options(tv_options INTERFACE -fsanitize=fuzzer-no-link ${TV_SANITIZER_FLAGS} -gline-tables-only -O1)
  target_link_options(tv_options INTERFACE ${TV_SANITIZER_FLAGS})
  target_compile_definitions(tv_options INTERFACE TV_FUZZING=1)
elseif(TV_SANITIZE)
  target_compile_options(tv_options INTERFACE ${TV_SANITIZER_FLAGS} -g1)
  target_link_options(tv_options INTERFACE ${TV_SANITIZER_FLAGS})
endif()

# Every test program runs headless: video offscreen, null sound, private runtime and user folders.
# tests/support/TestMain.cpp sets them unless already set; extra variables go through ENVIRONMENT.
set(TV_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
set(TV_TEST_USERDATA_DIR ${CMAKE_BINARY_DIR}/test-userdata)
file(MAKE_DIRECTORY ${TV_TEST_RUNTIME_DIR} ${TV_TEST_USERDATA_DIR})
if(NOT TV_FUZZ)
  add_library(tv_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_compile_definitions(tv_test_main PRIVATE
    TV_TEST_RUNTIME_DIR="${TV_TEST_RUNTIME_DIR}" TV_TEST_USERDATA_DIR="${TV_TEST_USERDATA_DIR}")
  target_link_libraries(tv_test_main PUBLIC tv_options GTest::gtest)
endif()

function(tv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tv_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(tv_add_test name)
  if(TV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tv_options ${ARG_DEPS} tv_test_main GTest::gtest GTest::gmock)
  # The discovered tests' property list keeps one ENVIRONMENT entry only: ENVIRONMENT takes one
  # VAR=VALUE; the common variables are set by the test main.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # A fresh checkout has no record of the tests' times: the ones allowed longest start first, so the
  # minutes-long program runs do not begin when everything else has finished.
  # Each test carries its folder's name as a label, so a run can choose folders (ctest -L).
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(properties TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT} LABELS ${folder})
  if(ARG_ENVIRONMENT)
    list(LENGTH ARG_ENVIRONMENT count)
    if(count GREATER 1)
      message(FATAL_ERROR "tv_add_test(${name}): ENVIRONMENT takes one VAR=VALUE")
    endif()
    list(APPEND properties ENVIRONMENT ${ARG_ENVIRONMENT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties})
endfunction()

function(tv_add_bench name)
  if(TV_FUZZ OR NOT TV_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tv_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

function(tv_add_fuzzer name)
  if(NOT TV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tv_options ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz_bin)
  set_property(GLOBAL APPEND PROPERTY TV_FUZZERS "${name}|${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
endfunction()

# Adds the seeds that a generator program writes to a fuzzer's corpus, at build time (no binary
# seeds in the repository): the generator runs with ARGN and then the folder, and the fuzzer's
# corpus becomes a folder in the build holding the checked-in seeds and the generated ones.
#   tv_generate_seeds(fuzzer generator [args ...])
function(tv_generate_seeds fuzzer generator)
  if(NOT TARGET ${fuzzer})
    return()
  endif()
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${fuzzer})
  set(seeds ${CMAKE_CURRENT_BINARY_DIR}/corpus/${fuzzer})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${fuzzer}_seeds.stamp)
  file(GLOB checked_in CONFIGURE_DEPENDS ${source}/*)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${seeds}
    COMMAND $<TARGET_FILE:${generator}> ${ARGN} ${seeds}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${generator} ${checked_in}
    VERBATIM)
  add_custom_target(${fuzzer}_seeds ALL DEPENDS ${stamp})
  add_dependencies(${fuzzer} ${fuzzer}_seeds)
  get_property(fuzzers GLOBAL PROPERTY TV_FUZZERS)
  list(TRANSFORM fuzzers REPLACE "^${fuzzer}\\|.*$" "${fuzzer}|${seeds}")
  set_property(GLOBAL PROPERTY TV_FUZZERS "${fuzzers}")
endfunction()

# Writes the list of fuzzers and their corpus folders for .ci/run.
function(tv_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY TV_FUZZERS)
  string(REPLACE ";" "\n" text "${fuzzers}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${text}\n")
  # The fuzz run builds only what the fuzzers need, not the programs beside them.
  list(TRANSFORM fuzzers REPLACE "\\|.*$" "")
  if(fuzzers)
    add_custom_target(fuzzers)
    add_dependencies(fuzzers ${fuzzers})
  endif()
endfunction()

# Every <Name>Fuzz.cpp (or <Name>Bench.cpp) of the calling folder becomes the target
# fuzz_<name> (bench_<name>) linking DEPS; the targets made are returned in TARGETS when given.
#   tv_add_folder_programs(KIND fuzz|bench DEPS ... [TARGETS var])
function(tv_add_folder_programs)
  cmake_parse_arguments(ARG "" "KIND;TARGETS" "DEPS" ${ARGN})
  if(ARG_KIND STREQUAL "fuzz")
    set(suffix Fuzz)
  else()
    set(suffix Bench)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*${suffix}.cpp)
  set(made)
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "${suffix}$" "" stem ${stem})
    string(TOLOWER ${stem} stem)
    if(ARG_KIND STREQUAL "fuzz")
      set(target fuzz_${stem})
      tv_add_fuzzer(${target} SOURCES ${src} DEPS ${ARG_DEPS})
    else()
      set(target bench_${stem})
      tv_add_bench(${target} SOURCES ${src} DEPS ${ARG_DEPS})
    endif()
    if(TARGET ${target})  # builds without fuzzers or benchmarks make none
      list(APPEND made ${target})
    endif()
  endforeach()
  if(ARG_TARGETS)
    set(${ARG_TARGETS} ${made} PARENT_SCOPE)
  endif()
endfunction()
