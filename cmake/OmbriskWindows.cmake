# The Windows adapters (GetIfTable, the registry store, the Run value, locale, clock, module
# facts, the message box) and, with OMBRISK_GUI, the Win32 front end `Ombrisk.exe`.
# Every Windows program here is linked statically (the C++ runtime, libgcc, winpthread): the
# shipped one imports nothing but system DLLs, and the tests start under wine64 without a
# search path for the toolchain's DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
# Each function and datum in a section of its own, so that the program's link can drop what
# nothing refers to (the win32 preset also builds for size, -Oz, and without run-time type
# information, which nothing of the program asks for).
target_compile_options(ombrisk_options INTERFACE -ffunction-sections -fdata-sections)
# With OMBRISK_LTO (the win32 preset's, for the program that ships) the program's link also
# optimises across its files: what one file's function needs of another's is inlined and the
# rest dropped, about a sixth of the program. Every object carries its machine code as well
# (fat), so that the tests link as before from the same libraries: every other program is
# linked with -fno-lto (the linker's plugin would optimise it all the same, and then finds
# the template functions it makes defined twice beside GoogleTest's), Ombrisk.exe alone with
# -flto. In one partition: GCC 12's partitioned link of mingw objects stops on an internal
# compiler error.
if(OMBRISK_LTO)
  target_compile_options(ombrisk_options INTERFACE -flto -ffat-lto-objects)
  add_link_options(-fno-lto)
endif()

# Every Windows program here: ASLR (a relocatable image, its .reloc kept), DEP, and marked aware
# of terminal servers, so that on a Remote Desktop host the system's folders are the system's,
# not a per-user copy. scripts/check-win32 reads them back from the shipped program's header.
add_link_options(-Wl,--dynamicbase -Wl,--nxcompat -Wl,--tsaware)
# The compiler's stack protector, where the toolchain has it and it links statically (mingw's
# comes with libssp, linked in like the rest of the runtime).
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fstack-protector-strong)
set(CMAKE_REQUIRED_LINK_OPTIONS -static -fstack-protector-strong)
check_cxx_source_compiles("
  #include <cstring>
  int main(int count, char** words) {
    char copy[64];
    std::strncpy(copy, words[count - 1], sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    return copy[0];
  }" OMBRISK_HAS_STACK_PROTECTOR)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(OMBRISK_HAS_STACK_PROTECTOR)
  # The core's layers were made before this file is read, so a directory's compile option would
  # miss them: they, the adapters and the front end all take it through ombrisk_options. What
  # is made from here on (the tests' own libraries) takes it from the directory as well.
  target_compile_options(ombrisk_options INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>)
  add_link_options(-fstack-protector-strong)
endif()

# DLLs that are no KnownDLL are never imported statically: an import is resolved by the name
# alone, and a DLL of that name beside the program would be taken first. The IP Helper's and
# the common controls' calls are looked up in the DLLs that LoadSystemLibrary
# (base/system_library_win32.cpp) loads; scripts/check-win32 fails on any other import.
# (mingw's delay-load libraries would do it for the linker, but binutils 2.40's dlltool writes
# i686 delay-load descriptors that mingw's helper cannot read: the first call jumps to 0.)

add_library(ombrisk_win32 STATIC
  base/message_box_win32.cpp
  base/system_library_win32.cpp
  base/wide_win32.cpp
  stats/if_table_query_win32.cpp
  stats/network_source_win32.cpp
  text/locale_win32.cpp
  persist/app_facts_win32.cpp
  persist/logon_start_win32.cpp
  persist/settings_backend_win32.cpp
  ledger/ledger_file_win32.cpp
  window/clock_win32.cpp)
add_dependencies(ombrisk_win32 ombrisk_check_layers)
target_compile_definitions(ombrisk_win32 PUBLIC
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
# The IP Helper library is no KnownDLL: stats/if_table_query_win32.cpp loads it from the system
# folder and looks its calls up, so it is not linked.
target_link_libraries(ombrisk_win32 PUBLIC ombrisk_core advapi32 user32 shell32 PRIVATE ombrisk_options)
# The Network List Manager is a COM class: COM's own DLLs are KnownDLLs, its GUIDs come from
# the static uuid library.
target_link_libraries(ombrisk_win32 PUBLIC ole32 oleaut32 uuid)

if(OMBRISK_GUI)
  enable_language(RC)
  # The .ico the resource script takes: the XPM drawing, 32 x 32 in 16 colours, first, then
  # 16, 20, 24, 48 and 256 px rendered from the SVG drawing (cmake/make_ico.py): the small icon
  # at 100, 125 and 150 % scale (the XPM's 32 at 200 %), the large one at 150 %.
  include(OmbriskIcons)
  ombrisk_render_icons(ombrisk_icon_pngs ${CMAKE_CURRENT_BINARY_DIR}/res 16 20 24 48 256)
  set(ombrisk_ico ${CMAKE_CURRENT_BINARY_DIR}/res/ombrisk.ico)
  add_custom_command(OUTPUT ${ombrisk_ico}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/cmake/make_ico.py ${ombrisk_ico}
            ${CMAKE_CURRENT_SOURCE_DIR}/res/ombrisk.xpm ${ombrisk_icon_pngs}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/ombrisk.xpm ${ombrisk_icon_pngs}
            ${CMAKE_CURRENT_SOURCE_DIR}/cmake/make_ico.py
    COMMENT "Making res/ombrisk.ico from res/ombrisk.xpm and res/ombrisk.svg"
    VERBATIM)
  add_custom_target(ombrisk_icon DEPENDS ${ombrisk_ico})
  # The version block and the manifest carry the project's version: "1.01.0006" in the block's
  # texts for 1.1.0.6 (the minor, the patch and the tweak in two digits each).
  set(ombrisk_version_parts)
  foreach(part ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
    if(part LESS 10)
      set(part 0${part})
    endif()
    list(APPEND ombrisk_version_parts ${part})
  endforeach()
  list(POP_FRONT ombrisk_version_parts ombrisk_minor ombrisk_patch ombrisk_tweak)
  set(ombrisk_version_text ${PROJECT_VERSION_MAJOR}.${ombrisk_minor}.${ombrisk_patch}${ombrisk_tweak})
  configure_file(res/ombrisk_version.h.in ${CMAKE_CURRENT_BINARY_DIR}/res/ombrisk_version.h @ONLY)
  configure_file(res/ombrisk.manifest.in ${CMAKE_CURRENT_BINARY_DIR}/res/ombrisk.manifest @ONLY)
  # The resources: compiled on their own, without the C++ warning flags windres would refuse.
  add_library(ombrisk_resources OBJECT res/ombrisk.rc)
  set_source_files_properties(res/ombrisk.rc PROPERTIES
    OBJECT_DEPENDS "${ombrisk_ico};${CMAKE_CURRENT_BINARY_DIR}/res/ombrisk.manifest;${CMAKE_CURRENT_BINARY_DIR}/res/ombrisk_version.h")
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
    ui/win32/widgets.cpp
    ui/win32/common_controls.cpp)
  # commctrl.h declares the common controls' functions as the front end's own
  # (ui/win32/common_controls.cpp), not as imports.
  target_compile_definitions(ombrisk_win32_front PUBLIC _COMCTL32_)
  target_link_libraries(ombrisk_win32_front PUBLIC ombrisk_win32
    user32 shell32 gdi32 advapi32 ole32 PRIVATE ombrisk_options)

  add_executable(Ombrisk WIN32 ui/win32/main.cpp ui/win32/command_line.cpp
                 $<TARGET_OBJECTS:ombrisk_resources>)
  # --version prints the project's version.
  target_compile_definitions(Ombrisk PRIVATE OMBRISK_VERSION="${PROJECT_VERSION}")
  set_target_properties(Ombrisk PROPERTIES OUTPUT_NAME Ombrisk)
  target_compile_options(Ombrisk PRIVATE -municode)
  target_link_options(Ombrisk PRIVATE -municode -Wl,--gc-sections $<$<CONFIG:Release>:-s>)
  if(OMBRISK_LTO)
    target_link_options(Ombrisk PRIVATE -flto -flto-partition=one)
  endif()
  target_link_libraries(Ombrisk PRIVATE ombrisk_win32_front ombrisk_options)
endif()
