# What a user installs: the Debian package (CPack over the install rules, Linux), and the
# portable zip and the per-user installer (the i686 build). The version is the project's
# (CMakeLists.txt); the files that must spell it out for themselves are checked against it here,
# so that a version raised in one place and forgotten in another fails the configure.
#
# Every artifact takes its timestamps from SOURCE_DATE_EPOCH, else from the commit's date, so
# that two builds of one commit give the same bytes (scripts/package --check compares them).

# The release heading of CHANGELOG.md ("## 1.1.0.6 (2027-01-04)") and the metainfo's newest
# release name the project's version and the same date.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ombrisk_changelog_heading
     REGEX "^## [0-9]" LIMIT_COUNT 1)
if(NOT ombrisk_changelog_heading MATCHES "^## ([0-9.]+) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the newest release heading '${ombrisk_changelog_heading}' "
                      "is not '## VERSION (YYYY-MM-DD)'")
endif()
set(ombrisk_changelog_version ${CMAKE_MATCH_1})
set(OMBRISK_RELEASE_DATE ${CMAKE_MATCH_2})
if(NOT ombrisk_changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest release is ${ombrisk_changelog_version}, "
                      "the project's version ${PROJECT_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/res/ombrisk.metainfo.xml ombrisk_metainfo_release
     REGEX "<release " LIMIT_COUNT 1)
if(NOT ombrisk_metainfo_release MATCHES
   "version=\"${PROJECT_VERSION}\" date=\"${OMBRISK_RELEASE_DATE}\"")
  message(FATAL_ERROR "res/ombrisk.metainfo.xml's newest release '${ombrisk_metainfo_release}' "
                      "is not ${PROJECT_VERSION} of ${OMBRISK_RELEASE_DATE}")
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(OMBRISK_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE OMBRISK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(NOT OMBRISK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(OMBRISK_SOURCE_DATE_EPOCH 0)
  endif()
endif()

set(OMBRISK_VENDOR Vellicor)
set(OMBRISK_HOMEPAGE http://www.vellicor.ru)
set(OMBRISK_MAINTAINER "Vellicor <ombrisk@vellicor.ru>")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND OMBRISK_GUI)
  # The packaging build (the `package` preset) is hardened as Debian builds its packages:
  # PIE, a read-only GOT bound at start, the fortified libc calls and the stack protector. Only
  # there: the sanitizer build and _FORTIFY_SOURCE do not mix, and the test builds stay as
  # they are. The build's own folder is kept out of the program's bytes. Position independence
  # is the compiler's default (PIE) with Qt's own -fPIC, never -fPIE: code that uses Qt built
  # with -fPIE crashed at start-up here.
  option(OMBRISK_PACKAGE "Build hardened, for the Debian package" OFF)
  if(OMBRISK_PACKAGE)
    if(OMBRISK_SANITIZE)
      message(FATAL_ERROR "OMBRISK_PACKAGE and OMBRISK_SANITIZE do not go together")
    endif()
    target_compile_options(ombrisk_options INTERFACE
      -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
      -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
    target_link_options(ombrisk_options INTERFACE -pie -Wl,-z,relro -Wl,-z,now)
  endif()

  # The man page and the changelogs, compressed as Debian keeps them (gzip -n: no name, no
  # time), and the copyright file.
  find_program(OMBRISK_GZIP gzip REQUIRED)
  set(ombrisk_doc_out ${PROJECT_BINARY_DIR}/package-doc)
  add_custom_command(OUTPUT ${ombrisk_doc_out}/ombrisk.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ombrisk_doc_out}
    COMMAND sh -c "${OMBRISK_GZIP} -9nc '${PROJECT_SOURCE_DIR}/docs/ombrisk.1' > ombrisk.1.gz"
    WORKING_DIRECTORY ${ombrisk_doc_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/ombrisk.1
    COMMENT "Compressing the man page"
    VERBATIM)
  add_custom_command(OUTPUT ${ombrisk_doc_out}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ombrisk_doc_out}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/debian/changelog.py
            ${PROJECT_SOURCE_DIR}/CHANGELOG.md ombrisk "${OMBRISK_MAINTAINER}" changelog
    COMMAND ${OMBRISK_GZIP} -9nf changelog
    WORKING_DIRECTORY ${ombrisk_doc_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/debian/changelog.py
    COMMENT "Writing the Debian changelog from CHANGELOG.md"
    VERBATIM)
  add_custom_target(ombrisk_package_doc ALL
    DEPENDS ${ombrisk_doc_out}/ombrisk.1.gz ${ombrisk_doc_out}/changelog.gz)
  install(FILES ${ombrisk_doc_out}/ombrisk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${ombrisk_doc_out}/changelog.gz packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ombrisk)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME ombrisk)
  set(CPACK_PACKAGE_VENDOR ${OMBRISK_VENDOR})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_CONTACT "${OMBRISK_MAINTAINER}")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OMBRISK_HOMEPAGE})
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # The libraries' packages come from what the program links (dpkg-shlibdeps); Qt's Wayland
  # platform plugin is named by no library, and without it a Wayland session with no XWayland
  # cannot start the program.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-wayland)
  # The window's captions are laid out for Tahoma; Wine's metric-compatible copy keeps them at
  # their size (without it they are drawn smaller until they fit).
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "traffic meter of one network interface with its cost
Ombrisk watches one network interface and shows the octets received and
sent five times a second, and what they cost at the prices of one
megabyte typed into its window. It hides to the system tray, where the
icon's tooltip keeps the cost, keeps a daily ledger of the traffic and
its cost, warns before a billing period's budget is spent, and prints
the period's figures on the command line for scripts.")
  include(CPack)
endif()

# The Windows artifacts: the shipped i686 program only.
if(WIN32 AND OMBRISK_GUI AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(OMBRISK_MAKENSIS makensis REQUIRED)
  set(ombrisk_dist ${PROJECT_BINARY_DIR}/dist)
  set(OMBRISK_WIN32_ZIP ${ombrisk_dist}/Ombrisk-${PROJECT_VERSION}-win32.zip)
  set(OMBRISK_WIN32_SETUP ${ombrisk_dist}/Ombrisk-${PROJECT_VERSION}-setup.exe)
  set(ombrisk_stage ${PROJECT_BINARY_DIR}/package-stage)
  set(ombrisk_stage_inputs
      ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/LICENSE.txt
      ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/windows/stage.py)
  add_custom_command(OUTPUT ${OMBRISK_WIN32_ZIP}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/stage.py
            --epoch ${OMBRISK_SOURCE_DATE_EPOCH} --stage ${ombrisk_stage}
            --zip ${OMBRISK_WIN32_ZIP} --program $<TARGET_FILE:Ombrisk>
            --readme ${PROJECT_SOURCE_DIR}/README.md
            --licence ${PROJECT_SOURCE_DIR}/packaging/LICENSE.txt
            --changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    DEPENDS Ombrisk ${ombrisk_stage_inputs}
    COMMENT "Making ${OMBRISK_WIN32_ZIP}"
    VERBATIM)
  add_custom_command(OUTPUT ${OMBRISK_WIN32_SETUP}
    COMMAND ${OMBRISK_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
            -DSTAGE=${ombrisk_stage} -DOUTFILE=${OMBRISK_WIN32_SETUP}
            ${PROJECT_SOURCE_DIR}/packaging/windows/ombrisk.nsi
    DEPENDS ${OMBRISK_WIN32_ZIP} ${PROJECT_SOURCE_DIR}/packaging/windows/ombrisk.nsi
    COMMENT "Making ${OMBRISK_WIN32_SETUP}"
    VERBATIM)
  add_custom_target(ombrisk_windows_packages ALL
    DEPENDS ${OMBRISK_WIN32_ZIP} ${OMBRISK_WIN32_SETUP})
endif()

# The package tests: the Debian package's in the packaging build (its own tier), the Windows
# artifacts' in the i686 build's (the wine32 tier).
if(OMBRISK_PACKAGE OR (OMBRISK_TESTS AND TARGET ombrisk_windows_packages))
  enable_testing()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${PROJECT_BINARY_DIR}/tests/package)
endif()
