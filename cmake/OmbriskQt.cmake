# The Linux desktop program `ombrisk`: the Qt 6 Widgets front end over ombrisk_linux, and what
# `cmake --install` puts where a desktop finds it.
include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS DBus Gui Widgets)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# The front end without main(), so the qt tests link what the program runs.
add_library(ombrisk_qt STATIC
  window/qt/form_window.cpp
  window/qt/front_end.cpp
  window/qt/program_icon.cpp
  window/qt/termination_signals.cpp
  window/qt/tray_host.cpp
  window/qt/window_host.cpp
  window/qt/x11_window.cpp)
target_link_libraries(ombrisk_qt PUBLIC ombrisk_linux Qt6::Widgets PRIVATE Qt6::DBus PkgConfig::XCB ombrisk_options)

add_executable(ombrisk window/qt/main.cpp)
target_link_libraries(ombrisk PRIVATE ombrisk_qt ombrisk_options)

# The icon theme takes PNG: the XPM, the one picture, converted by Qt at build time.
add_executable(ombrisk_icon_png res/xpm_to_png.cpp)
target_include_directories(ombrisk_icon_png PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ombrisk_icon_png PRIVATE Qt6::Gui ombrisk_options)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ombrisk.png
  COMMAND ombrisk_icon_png ${CMAKE_CURRENT_BINARY_DIR}/ombrisk.png
  DEPENDS ombrisk_icon_png ${CMAKE_CURRENT_SOURCE_DIR}/res/ombrisk.xpm
  COMMENT "Converting the icon to PNG")
add_custom_target(ombrisk_icon ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/ombrisk.png)

install(TARGETS ombrisk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/ombrisk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ombrisk.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(FILES res/ombrisk.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
install(FILES res/ombrisk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
