# The Linux desktop program `ombrisk`: the Qt 6 Widgets front end over ombrisk_linux, and what
# `cmake --install` puts where a desktop finds it.
include(GNUInstallDirs)
find_package(Qt6 REQUIRED COMPONENTS DBus Gui Widgets)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# The front end without main(), so the qt tests link what the program runs.
add_library(ombrisk_qt STATIC
  ui/qt/form_window.cpp
  ui/qt/plan_dialog.cpp
  ui/qt/period_chart_widget.cpp
  ui/qt/front_end.cpp
  ui/qt/notification_body.cpp
  ui/qt/program_icon.cpp
  ui/qt/single_instance.cpp
  ui/qt/termination_signals.cpp
  ui/qt/tray_host.cpp
  ui/qt/window_host.cpp
  ui/qt/x11_window.cpp)
target_link_libraries(ombrisk_qt PUBLIC ombrisk_linux Qt6::Widgets PRIVATE Qt6::DBus PkgConfig::XCB ombrisk_options)

add_executable(ombrisk ui/qt/main.cpp ui/qt/command_line.cpp)
# --version prints the project's version.
target_compile_definitions(ombrisk PRIVATE OMBRISK_VERSION="${PROJECT_VERSION}")
target_link_libraries(ombrisk PRIVATE ombrisk_qt ombrisk_options)

# The icon is drawn once, as SVG: every size a desktop asks for is rendered from it here, both
# for the icon theme and compiled into the program, so that the window and the tray have every
# size whether the program is installed or not (ProgramIcon() lists what is compiled in).
include(OmbriskIcons)
set(ombrisk_icon_sizes 16 22 24 32 48 64 128 256)
ombrisk_render_icons(ombrisk_icon_pngs ${CMAKE_CURRENT_BINARY_DIR}/icons ${ombrisk_icon_sizes})
foreach(size png IN ZIP_LISTS ombrisk_icon_sizes ombrisk_icon_pngs)
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ombrisk.png)
endforeach()
qt_add_resources(ombrisk_qt ombrisk_icons PREFIX /ombrisk/icons
                 BASE ${CMAKE_CURRENT_BINARY_DIR}/icons FILES ${ombrisk_icon_pngs})

install(TARGETS ombrisk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/ombrisk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/ombrisk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES res/ombrisk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
