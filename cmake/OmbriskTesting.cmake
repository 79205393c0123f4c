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

# A cross-built test program runs under Wine. The i686 build's run under Wine's 32-bit loader,
# which needs qemu-i386 where the kernel runs no i386 programs itself: there a start takes
# about a minute and the program runs several times slower (OMBRISK_WINE_SLOWDOWN stretches the
# end-to-end waits). Its test programs take one to two minutes there, so a timeout of seven
# lets one that hangs under the emulation fail soon enough for the retries the win32 test
# preset gives it.
set(OMBRISK_WINE_TIMEOUT 600)
set(OMBRISK_WINE_SLOWDOWN 1)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(OMBRISK_WINE_TIMEOUT 420)
  set(OMBRISK_WINE_SLOWDOWN 6)
endif()

# ombrisk_add_test(name LABEL label SOURCES ... LIBS ...)
function(ombrisk_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ombrisk_test_support GTest::gtest GTest::gmock GTest::gtest_main ombrisk_options)
  if(CMAKE_CROSSCOMPILING)
    # Under Wine every start of a program costs seconds: one CTest test per program, which
    # runs all its cases in one start (GoogleTest still names each failing case).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${OMBRISK_WINE_TIMEOUT}
      ${T_PROPERTIES})
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
