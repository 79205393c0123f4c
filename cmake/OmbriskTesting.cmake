# GoogleTest: the system's package natively; built from /usr/src/googletest when cross-compiling
# (a prebuilt libgtest exists only for the host).
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # googletest 1.12 and later name these aliases itself
  foreach(lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

# ombrisk_add_test(name LABEL label SOURCES ... LIBS ...)
function(ombrisk_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ombrisk_test_support GTest::gtest GTest::gmock GTest::gtest_main ombrisk_options)
  if(CMAKE_CROSSCOMPILING)
    # Under wine64 every start of a program costs seconds: one CTest test per program, which
    # runs all its cases in one start (GoogleTest still names each failing case).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT 600 ${T_PROPERTIES})
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
