# The Windows adapters (GetIfTable, the registry store, the Run value, locale, clock, module
# facts, the message box) and, with OMBRISK_GUI, the Win32 front end `Ombrisk.exe`.
# Every Windows program here is linked statically (the C++ runtime, libgcc, winpthread): the
# shipped one imports nothing but system DLLs, and the tests start under wine64 without a
# search path for the toolchain's DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
# Each function and datum in a section of its own, so that the program's link can drop what
# nothing refers to (the win32 preset also builds for size, -Os).
target_compile_options(ombrisk_options INTERFACE -ffunction-sections -fdata-sections)

add_library(ombrisk_win32 STATIC
  base/message_box_win32.cpp
  base/wide_win32.cpp
  stats/if_table_query_win32.cpp
  text/locale_win32.cpp
  persist/app_facts_win32.cpp
  persist/logon_start_win32.cpp
  persist/settings_backend_win32.cpp
  ledger/ledger_file_win32.cpp
  window/clock_win32.cpp)
add_dependencies(ombrisk_win32 ombrisk_check_layers)
target_compile_definitions(ombrisk_win32 PUBLIC
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
target_link_libraries(ombrisk_win32 PUBLIC ombrisk_core iphlpapi advapi32 user32 shell32 PRIVATE ombrisk_options)

if(OMBRISK_GUI)
  enable_language(RC)
  # The .ico the resource script takes: the XPM drawing, 32 x 32 in 16 colours, first, then
  # 16, 48 and 256 px rendered from the SVG drawing (cmake/make_ico.py).
  include(OmbriskIcons)
  ombrisk_render_icons(ombrisk_icon_pngs ${CMAKE_CURRENT_BINARY_DIR}/res 16 48 256)
  set(ombrisk_ico ${CMAKE_CURRENT_BINARY_DIR}/res/ombrisk.ico)
  add_custom_command(OUTPUT ${ombrisk_ico}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/cmake/make_ico.py ${ombrisk_ico}
            ${CMAKE_CURRENT_SOURCE_DIR}/res/ombrisk.xpm ${ombrisk_icon_pngs}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/ombrisk.xpm ${ombrisk_icon_pngs}
            ${CMAKE_CURRENT_SOURCE_DIR}/cmake/make_ico.py
    COMMENT "Making res/ombrisk.ico from res/ombrisk.xpm and res/ombrisk.svg"
    VERBATIM)
  add_custom_target(ombrisk_icon DEPENDS ${ombrisk_ico})
  # The resources: compiled on their own, without the C++ warning flags windres would refuse.
  add_library(ombrisk_resources OBJECT res/ombrisk.rc)
  set_source_files_properties(res/ombrisk.rc PROPERTIES
    OBJECT_DEPENDS "${ombrisk_ico};${CMAKE_CURRENT_SOURCE_DIR}/res/ombrisk.manifest")
  target_include_directories(ombrisk_resources PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/res ${CMAKE_CURRENT_BINARY_DIR}/res)
  add_dependencies(ombrisk_resources ombrisk_icon)

  # The front end as a library (the window, its controls, the hosts), so that its wiring is
  # tested on its own; the program is its wWinMain and its resources.
  add_library(ombrisk_win32_front STATIC
    ui/win32/gdi.cpp
    ui/win32/input.cpp
    ui/win32/main_window.cpp
    ui/win32/plan_dialog.cpp
    ui/win32/period_chart_window.cpp
    ui/win32/single_instance.cpp
    ui/win32/web_site.cpp
    ui/win32/widgets.cpp)
  target_link_libraries(ombrisk_win32_front PUBLIC ombrisk_win32
    iphlpapi user32 shell32 gdi32 advapi32 comctl32 PRIVATE ombrisk_options)

  add_executable(Ombrisk WIN32 ui/win32/main.cpp ui/win32/command_line.cpp
                 $<TARGET_OBJECTS:ombrisk_resources>)
  # --version prints the project's version.
  target_compile_definitions(Ombrisk PRIVATE OMBRISK_VERSION="${PROJECT_VERSION}")
  set_target_properties(Ombrisk PROPERTIES OUTPUT_NAME Ombrisk)
  target_compile_options(Ombrisk PRIVATE -municode)
  target_link_options(Ombrisk PRIVATE -municode -Wl,--gc-sections $<$<CONFIG:Release>:-s>)
  target_link_libraries(Ombrisk PRIVATE ombrisk_win32_front ombrisk_options)
endif()
