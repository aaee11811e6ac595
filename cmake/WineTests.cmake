# The Windows build's tests under Wine. Each build directory has a Wine
# prefix of its own (wine-prefix), made when CTest starts, before it lists
# any test program's cases: that first start in a new prefix takes some
# seconds, once. Wine says nothing on the terminal and opens no window.
# The test programs start through the emulator with that prefix, both when
# CTest lists their cases and when it runs them. Where Wine is missing, one
# skipped test says so.
find_program(CARDPREP_WINE wine)
find_program(CARDPREP_WINEBOOT wineboot)
# No display: nothing Wine does can open a window. No installer dialog
# for the .NET and HTML engines that the tests never use.
set(CARDPREP_WINE_ENVIRONMENT --unset=DISPLAY --unset=WAYLAND_DISPLAY
  WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)

if(CARDPREP_WINE AND CARDPREP_WINEBOOT)
  # A start that Wine fails before the program writes anything is made
  # once more (wine-start); a program that ran is never run again.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${CARDPREP_WINE_ENVIRONMENT}
    sh ${CMAKE_SOURCE_DIR}/cmake/wine-start ${CARDPREP_WINE})
  set(prefix_script ${CMAKE_CURRENT_BINARY_DIR}/wine_prefix.cmake)
  file(CONFIGURE OUTPUT ${prefix_script} @ONLY CONTENT [=[
if(NOT EXISTS "@CMAKE_BINARY_DIR@/wine-prefix/system.reg")
  execute_process(COMMAND "@CMAKE_COMMAND@" -E env @CARDPREP_WINE_ENVIRONMENT@ "@CARDPREP_WINEBOOT@" -i
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 300)
  if(NOT status EQUAL 0)
    message(WARNING "wineboot could not make the Wine prefix @CMAKE_BINARY_DIR@/wine-prefix: ${status}
${output}")
  endif()
endif()
]=])
  # Before the files that list the cases, which run the test programs.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${prefix_script})
else()
  message(STATUS "Wine not found (packages wine and wine64): the Windows tests are skipped")
  add_test(NAME wine_missing COMMAND ${CMAKE_COMMAND} -E echo "Wine is missing: the Windows tests are skipped")
  set_tests_properties(wine_missing PROPERTIES SKIP_REGULAR_EXPRESSION "Wine is missing" LABELS wine)
endif()

# The cases of `target`, labelled `label`, run under Wine. CTest lists
# them when it starts, not at build time: a build needs no Wine, and the
# first start in a new prefix (some seconds) happens once, before any test.
function(cardprep_discover_wine_tests target label)
  if(NOT CARDPREP_WINE OR NOT CARDPREP_WINEBOOT)
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label})
endfunction()
