# corvane_add_test(<name> SOURCES <files...> [LIBS <targets...>] [QT] [NO_MAIN])
#   A GoogleTest executable registered with CTest, one CTest test per test case.
#   QT: the tests run with the offscreen platform.
#   NO_MAIN: the sources bring their own main().
# corvane_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
#   A Google Benchmark executable in <build>/bench, built only with CORVANE_BENCHMARKS (preset bench).
#   The CTest test <name>.flags (`ctest --preset bench`) runs it briefly and checks that it honours
#   the standard flags: --benchmark_format=json gives one JSON document on standard output,
#   --benchmark_filter and --benchmark_out work.

# The environment every test runs with (env(1) and these words before its command).
macro(corvane_test_env out)
  find_program(CORVANE_ENV_PROGRAM env REQUIRED)
  set(${out}
    "CORVANE_TEST_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endmacro()

function(corvane_add_test name)
  cmake_parse_arguments(T "QT;NO_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(NOT CORVANE_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} corvane_test_support GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Each test runs with its environment set by env(1): the sanitizer options go with the test, so a
  # plain `ctest --test-dir` behaves like the preset. (gtest_discover_tests keeps only the first
  # entry of a list in its ENVIRONMENT property, so the environment cannot go there.)
  corvane_test_env(env)
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CORVANE_ENV_PROGRAM};${env}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()

# corvane_add_scaled_layout_test(<test executable> <gtest filter>)
#   Runs the layout tests of <test executable> that the filter names once more at a scale factor of
#   1.5 (QT_SCALE_FACTOR, offscreen), as the CTest test <test executable>.scaled. The offscreen
#   screen is 1280 x 1024, an X server's and many a laptop's (853 x 683 at that scale: a window sized
#   to the screen meets it); its own 800 x 600 would be 533 x 400, smaller than any screen in use.
function(corvane_add_scaled_layout_test name filter)
  if(NOT TARGET ${name})
    return()
  endif()
  corvane_test_env(env)
  add_test(NAME ${name}.scaled
    COMMAND ${CORVANE_ENV_PROGRAM} ${env} QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen_screen.json QT_SCALE_FACTOR=1.5
      $<TARGET_FILE:${name}> "--gtest_filter=${filter}")
  set_tests_properties(${name}.scaled PROPERTIES TIMEOUT 600)
endfunction()

function(corvane_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT CORVANE_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} corvane_test_support benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(NOT Python3_Interpreter_FOUND)
    return()
  endif()
  # Small loads: the check is about what the program prints, not how fast it goes.
  add_test(NAME ${name}.flags
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/support/bench_flags_check.py $<TARGET_FILE:${name}>)
  set_tests_properties(${name}.flags PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "CORVANE_BENCH_TERMINALS=4;CORVANE_BENCH_RECORDS=5;CORVANE_BENCH_SECONDS=1;CORVANE_BENCH_ROUNDS=1;QT_QPA_PLATFORM=offscreen")
endfunction()

# corvane_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>] CORPUS <folder>)
#   A fuzz harness: its sources define LLVMFuzzerTestOneInput (tests/support/FuzzInput.h helps).
#   With CORVANE_TESTS it is linked with our replay driver and every file of CORPUS (a folder of the
#   source tree) is replayed by one CTest test named <name>.corpus; with CORVANE_FUZZ (preset fuzz,
#   clang) it is a libFuzzer binary in <build>/fuzz, run by scripts/fuzz.
function(corvane_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    message(FATAL_ERROR "corvane_add_fuzzer(${name}): CORPUS is required")
  endif()
  get_filename_component(corpus "${F_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(CORVANE_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS} corvane_test_support)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    # The top-level list writes <build>/fuzzers.txt ("<name> <corpus>" a line) for scripts/fuzz.
    set_property(GLOBAL APPEND PROPERTY CORVANE_FUZZERS "${name} ${corpus}")
    return()
  endif()
  if(NOT CORVANE_TESTS)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} corvane_test_support corvane_fuzz_replay)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME ${name}.corpus COMMAND ${name} ${corpus})
  set_tests_properties(${name}.corpus PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
