# One static library per folder, and one test program per folder from its *_test.cpp files.
#
#   kv_library(NAME <target> [DEPS <targets>...] [TEST_DEPS <targets>...] [TEST_LABELS <labels>...]
#              [TEST_TIMEOUT <seconds>])
#
# Sources are the folder's *.cpp files that are not tests; headers are included as
# "<folder path from the root>/<file>.h". A *_test_support.cpp file (test doubles, fixtures) goes
# into the test program, not the library.
function(kv_library)
  cmake_parse_arguments(KV "" "NAME;TEST_TIMEOUT" "DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test_support.cpp)
  if(tests OR support)
    list(REMOVE_ITEM sources ${tests} ${support})
  endif()
  add_library(${KV_NAME} STATIC ${sources})
  target_include_directories(${KV_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${KV_NAME} PUBLIC ${KV_DEPS})
  if(tests)
    add_executable(${KV_NAME}_tests ${tests} ${support})
    target_link_libraries(${KV_NAME}_tests PRIVATE ${KV_NAME} ${KV_TEST_DEPS} GTest::gmock GTest::gtest_main)
    set(options)
    if(KV_TEST_TIMEOUT)
      list(APPEND options TIMEOUT ${KV_TEST_TIMEOUT})
    endif()
    if(KV_TEST_LABELS)
      list(APPEND options LABELS ${KV_TEST_LABELS})
    endif()
    kv_discover_tests(${KV_NAME}_tests ${options})
  endif()
endfunction()

# Registers every test of a GoogleTest program with ctest, each run alone, headless, and stopped
# after a time limit so that a hang fails with the test's name.
#
#   kv_discover_tests(<target> [TIMEOUT <seconds>] [TEST_PREFIX <prefix>] [LABELS <labels>...]
#                     [SET_ENV <name>=<value>])
#
# TIMEOUT is 60 seconds unless the folder asks for more; SET_ENV sets one more variable.
function(kv_discover_tests target)
  cmake_parse_arguments(KV "" "TIMEOUT;TEST_PREFIX;SET_ENV" "LABELS" ${ARGN})
  if(NOT KV_TIMEOUT)
    set(KV_TIMEOUT 60)
  endif()
  set(properties ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${KV_TIMEOUT})
  if(KV_LABELS)
    list(APPEND properties LABELS "${KV_LABELS}")
  endif()
  if(KV_SET_ENV)
    string(REPLACE "=" "=set:" modification "${KV_SET_ENV}")
    list(APPEND properties ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  set(prefix)
  if(KV_TEST_PREFIX)
    set(prefix TEST_PREFIX ${KV_TEST_PREFIX})
  endif()
  # Listing the tests happens when ctest runs, on a machine that may be loaded: give it as long
  # as a test gets.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${KV_TIMEOUT}
    ${prefix}
    PROPERTIES ${properties})
endfunction()
