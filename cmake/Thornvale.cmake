# Build helpers shared by every folder.
#   tv_add_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   tv_add_test(name SOURCES ... [DEPS ...] [ENVIRONMENT VAR=VALUE ...])
#   tv_add_bench(name SOURCES ... [DEPS ...])
#   tv_add_fuzzer(name SOURCES ... [DEPS ...])  corpus: fuzz/<Unit>/corpus/<name>/
# Every target includes from the repository root: #include "engine/Tv6_System/IniFile.h".

set(TV_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(TV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

add_library(tv_options INTERFACE)
target_include_directories(tv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(tv_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:${TV_WARNINGS}>)
if(TV_FUZZ)
  target_compile_options(tv_options INTERFACE -fsanitize=fuzzer-no-link ${TV_SANITIZER_FLAGS} -g -O1)
  target_link_options(tv_options INTERFACE ${TV_SANITIZER_FLAGS})
  target_compile_definitions(tv_options INTERFACE TV_FUZZING=1)
elseif(TV_SANITIZE)
  target_compile_options(tv_options INTERFACE ${TV_SANITIZER_FLAGS})
  target_link_options(tv_options INTERFACE ${TV_SANITIZER_FLAGS})
endif()

# Environment every test runs in: headless video, null sound, a private runtime folder.
set(TV_TEST_ENVIRONMENT
  SDL_VIDEODRIVER=offscreen
  ALSOFT_DRIVERS=null
  QT_QPA_PLATFORM=offscreen
  XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime
  XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-userdata)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-runtime ${CMAKE_BINARY_DIR}/test-userdata)

function(tv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tv_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(tv_add_test name)
  if(TV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tv_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${TV_TEST_ENVIRONMENT};${ARG_ENVIRONMENT}" TIMEOUT 300)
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

# Writes the list of fuzzers and their corpus folders for .ci/run.
function(tv_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY TV_FUZZERS)
  string(REPLACE ";" "\n" text "${fuzzers}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${text}\n")
endfunction()
