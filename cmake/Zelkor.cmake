# Helpers that every folder's CMakeLists.txt uses, so that libraries, programs,
# tests and fuzz targets are declared the same way everywhere.

# __FILE__ (in every GoogleTest assertion) names files relative to the source
# root: an absolute path would differ between clones and make ccache miss on
# every test file of a clone in another folder (ccache hashes only the new
# side of the map).
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# zelkor_library(NAME SOURCES ... [DEPS ...])
function(zelkor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ZELKOR_FUZZ)
    # The fuzz build compiles a library only when a fuzz target needs it.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# zelkor_program(NAME SOURCES ... [DEPS ...])
function(zelkor_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ZELKOR_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zelkor_version_stamp)
endfunction()

# Qt Test without the usage requirements of its target, which put the absolute
# source and build folders into every test file's defines (QT_TESTCASE_SOURCEDIR,
# QT_TESTCASE_BUILDDIR): ccache would miss on every test file of a clone in
# another folder. Our tests use neither (no QTEST_MAIN, no QFINDTESTDATA).
function(zelkor_qt_test_target)
  if(TARGET zelkor_qt_test)
    return()
  endif()
  add_library(zelkor_qt_test INTERFACE)
  target_link_libraries(zelkor_qt_test INTERFACE $<LINK_ONLY:Qt6::Test>)
  target_include_directories(zelkor_qt_test INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(zelkor_qt_test INTERFACE QT_TESTLIB_LIB)
endfunction()

# zelkor_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [SERIAL] [WHOLE_FILES filter])
# SERIAL: the program's tests run alone (ctest runs nothing beside them), for
# tests that play sound in real time.
# WHOLE_FILES: a GoogleTest filter ("A.*:B.C*") naming the tests that back up,
# restore or upgrade whole account files. Each writes whole databases through
# to the disk; run together they only wait on each other's writes, so ctest
# runs them one at a time (the lock "account_files"), beside everything else.
# One GoogleTest program per folder; a QApplication on the offscreen platform is
# created before the tests run, so widget tests and plain tests share one main.
# Test files find the source tree through zelkor::testing::sourcePath(); a
# define that carries an absolute path would defeat ccache across clones.
function(zelkor_test name)
  cmake_parse_arguments(ARG "SERIAL" "WHOLE_FILES" "SOURCES;DEPS;LABELS" ${ARGN})
  if(ZELKOR_FUZZ)
    return()
  endif()
  zelkor_qt_test_target()
  add_executable(${name} ${ARG_SOURCES})
  # The tests' own code runs once per run: -Og halves its compile time against
  # the release build's -O3 (the program's code it links stays optimised).
  target_compile_options(${name} PRIVATE -Og)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zelkor_test_main GTest::gtest GTest::gmock zelkor_qt_test)
  # Only the properties that are set: an empty LABELS value would shift the
  # list and make "RUN_SERIAL" a label of every test instead of a property.
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(ARG_WHOLE_FILES)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "-${ARG_WHOLE_FILES}"
      PROPERTIES ${properties})
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${ARG_WHOLE_FILES}"
      PROPERTIES ${properties} RESOURCE_LOCK account_files)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${properties})
  endif()
endfunction()

# zelkor_fuzz_target(NAME SOURCES ... [DEPS ...] [CORPUS folder] [DICT file])
# Built only in the fuzz build (clang + libFuzzer). The normal build runs each
# prebuilt target over its seed corpus plus a bounded number of random inputs.
function(zelkor_fuzz_target name)
  cmake_parse_arguments(ARG "" "DICT" "SOURCES;DEPS;CORPUS" ${ARGN})
  if(ZELKOR_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(ZELKOR_FUZZ_BIN_DIR)
    # New inputs go to a folder of the build (the first corpus folder), so the
    # committed seed corpus stays as it is.
    set(found ${CMAKE_CURRENT_BINARY_DIR}/fuzz-found/${name})
    file(MAKE_DIRECTORY ${found})
    set(corpus ${found})
    if(ARG_CORPUS)
      list(APPEND corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
    endif()
    # DICT: a libFuzzer dictionary of the input's tokens, beside the sources.
    set(dict)
    if(ARG_DICT)
      set(dict -dict=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT})
    endif()
    # 20,000 random inputs in eight runs of 2,500 (seeds 1 to 8), each a test
    # of its own: they run beside each other, and what one finds the next run
    # of the build starts from.
    foreach(part RANGE 1 8)
      add_test(NAME fuzz.${name}.${part}
        COMMAND ${ZELKOR_FUZZ_BIN_DIR}/${name} -runs=2500 -max_len=65536 -seed=${part} ${dict} ${corpus})
      set_tests_properties(fuzz.${name}.${part} PROPERTIES LABELS fuzz)
    endforeach()
  endif()
endfunction()

include(GoogleTest)
