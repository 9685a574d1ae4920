# How the Windows build's tests run: every test executable under wine in the build folder's
# own prefix, prepared once by the fixture below; without wine each test is skipped with a
# message saying so. Included by the top-level list before the modules.
set(KIOSK_WINE_PREFIX ${KIOSK_WINDOWS_BINARY_DIR}/wine-prefix)
set(KIOSK_RUN_UNDER_WINE ${CMAKE_CURRENT_LIST_DIR}/run-under-wine ${KIOSK_WINE_PREFIX})
add_test(NAME windows_wine_prefix COMMAND ${KIOSK_RUN_UNDER_WINE} --prepare)
set_tests_properties(windows_wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 300)

# One GoogleTest executable, one CTest entry run under wine (the Linux build's helper has the
# same shape, so the modules' lists serve both).
function(kiosk_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME windows_${name} COMMAND ${KIOSK_RUN_UNDER_WINE} $<TARGET_FILE:${name}>)
  set_tests_properties(windows_${name} PROPERTIES FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()

# A build machine's file as the tests see it: the wine prefix sees the root as drive Z:.
function(kiosk_test_path variable unix_path)
  set(${variable} "Z:${unix_path}" PARENT_SCOPE)
endfunction()

# The wine runner itself: without wine it skips, and fails in CI.
add_test(NAME windows_runner_without_wine COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.test
                                                  ${CMAKE_CURRENT_LIST_DIR}/run-under-wine)
