# GoogleTest built with this build's compiler from the sources in
# libgtest-dev (/usr/src/googletest), for a cross build that cannot link
# the host's libraries. It gives the targets GTest::gtest and
# GTest::gtest_main, as find_package(GTest) does, and sets GTest_FOUND.
set(CARDPREP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for a cross build")
if(NOT EXISTS ${CARDPREP_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(GTest_FOUND FALSE)
  return()
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${CARDPREP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its code is not ours: our -Werror must not stop the build on its warnings.
foreach(target gtest gtest_main)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options -Werror)
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
endforeach()
set(GTest_FOUND TRUE)
