# kill -9 in the middle of a burst of settings writes. The writer is the
# program's own store code; the test needs no X display.
add_executable(settings_burst_writer ${CMAKE_CURRENT_LIST_DIR}/settings_burst_writer.cpp)
target_link_libraries(settings_burst_writer PRIVATE vekta_platform)
target_compile_options(settings_burst_writer PRIVATE -Wall -Wextra)

add_executable(settings_burst_test ${CMAKE_CURRENT_LIST_DIR}/settings_burst_test.cpp)
target_link_libraries(settings_burst_test PRIVATE vekta_platform GTest::gtest GTest::gtest_main)
target_compile_options(settings_burst_test PRIVATE -Wall -Wextra)
target_compile_definitions(settings_burst_test PRIVATE
    SETTINGS_BURST_WRITER="$<TARGET_FILE:settings_burst_writer>")
add_dependencies(settings_burst_test settings_burst_writer)

add_test(NAME settings_burst COMMAND settings_burst_test)
set_tests_properties(settings_burst PROPERTIES TIMEOUT 120)
