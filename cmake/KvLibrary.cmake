# One static library per folder, and one test program per folder from its *_test.cpp files.
#
#   kv_library(NAME <target> [DEPS <targets>...] [TEST_DEPS <targets>...] [TEST_LABELS <labels>...])
#
# Sources are the folder's *.cpp files that are not tests; headers are included as
# "<folder path from the root>/<file>.h".
function(kv_library)
  cmake_parse_arguments(KV "" "NAME" "DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  add_library(${KV_NAME} STATIC ${sources})
  target_include_directories(${KV_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${KV_NAME} PUBLIC ${KV_DEPS})
  if(tests)
    add_executable(${KV_NAME}_tests ${tests})
    target_link_libraries(${KV_NAME}_tests PRIVATE ${KV_NAME} ${KV_TEST_DEPS} GTest::gmock GTest::gtest_main)
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(KV_TEST_LABELS)
      list(APPEND properties LABELS "${KV_TEST_LABELS}")
    endif()
    gtest_discover_tests(${KV_NAME}_tests
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${properties})
  endif()
endfunction()
