# One static library per folder, and one test program per folder from its *_test.cpp files.
#
#   kv_library(NAME <target> [GENERATIONS <n>...] [DEPS <targets>...] [GEN_DEPS <targets>...]
#              [TEST_DEPS <targets>...] [GEN_TEST_DEPS <targets>...] [TEST_LABELS <labels>...]
#              [TEST_TIMEOUT <seconds>])
#
# Sources are the folder's *.cpp files that are not tests; headers are included as
# "<folder path from the root>/<file>.h". A *_test_support.cpp file (test doubles, fixtures) goes
# into the test program, not the library.
#
# GENERATIONS builds the folder once per schema generation of the field records: <target>_g<n>,
# compiled with KV_FIELD_GENERATION=<n>, with its own test program <target>_g<n>_tests whose tests
# are named "g<n>.<test>". GEN_DEPS and GEN_TEST_DEPS name libraries built the same way, linked as
# <dep>_g<n>. A program may link one generation only: CMake refuses a mix when it generates.
function(kv_library)
  cmake_parse_arguments(KV "" "NAME;TEST_TIMEOUT" "GENERATIONS;DEPS;GEN_DEPS;TEST_DEPS;GEN_TEST_DEPS;TEST_LABELS"
                        ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test_support.cpp)
  if(tests OR support)
    list(REMOVE_ITEM sources ${tests} ${support})
  endif()
  if(NOT KV_GENERATIONS)
    if(KV_GEN_DEPS OR KV_GEN_TEST_DEPS)
      message(FATAL_ERROR "kv_library(${KV_NAME}): GEN_DEPS need GENERATIONS")
    endif()
    kv_library_target(${KV_NAME} "" "" "")
    return()
  endif()
  foreach(g IN LISTS KV_GENERATIONS)
    set(gen_deps)
    foreach(d IN LISTS KV_GEN_DEPS)
      list(APPEND gen_deps ${d}_g${g})
    endforeach()
    set(gen_test_deps)
    foreach(d IN LISTS KV_GEN_TEST_DEPS)
      list(APPEND gen_test_deps ${d}_g${g})
    endforeach()
    kv_library_target(${KV_NAME}_g${g} "${gen_deps}" "${gen_test_deps}" g${g}.)
    kv_field_generation(${KV_NAME}_g${g} ${g})
  endforeach()
endfunction()

# The library and test program of one kv_library call; reads the caller's parsed arguments.
macro(kv_library_target target extra_deps extra_test_deps test_prefix)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${extra_deps} ${KV_DEPS})
  if(tests)
    add_executable(${target}_tests ${tests} ${support})
    target_link_libraries(${target}_tests PRIVATE ${target} ${extra_test_deps} ${KV_TEST_DEPS} GTest::gmock
                          GTest::gtest_main)
    set(options)
    if(KV_TEST_TIMEOUT)
      list(APPEND options TIMEOUT ${KV_TEST_TIMEOUT})
    endif()
    if(KV_TEST_LABELS)
      list(APPEND options LABELS ${KV_TEST_LABELS})
    endif()
    if(NOT "${test_prefix}" STREQUAL "")
      list(APPEND options TEST_PREFIX ${test_prefix})
    endif()
    kv_discover_tests(${target}_tests ${options})
  endif()
endmacro()

# Marks target as built for field-record generation n: KV_FIELD_GENERATION for its sources and its
# users, and a compatible interface property, so that one program linking two generations fails
# when CMake generates instead of mixing two layouts of the same records.
function(kv_field_generation target n)
  target_compile_definitions(${target} PUBLIC KV_FIELD_GENERATION=${n})
  set_property(TARGET ${target} PROPERTY INTERFACE_KV_FIELD_GENERATION ${n})
  set_property(TARGET ${target} APPEND PROPERTY COMPATIBLE_INTERFACE_STRING KV_FIELD_GENERATION)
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
    # Only the first "=" ends the variable's name: the value may hold more.
    string(FIND "${KV_SET_ENV}" "=" equals)
    string(SUBSTRING "${KV_SET_ENV}" 0 ${equals} name)
    math(EXPR after "${equals} + 1")
    string(SUBSTRING "${KV_SET_ENV}" ${after} -1 value)
    set(modification "${name}=set:${value}")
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
