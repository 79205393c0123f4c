# The Linux adapters (rtnetlink table source, QSettings store, XDG autostart, locale, clock,
# application facts) and, with OMBRISK_GUI, the Qt front end `ombrisk`.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MNL REQUIRED IMPORTED_TARGET libmnl)
find_package(Qt6 REQUIRED COMPONENTS Core)

file(GLOB ombrisk_linux_sources CONFIGURE_DEPENDS
  base/*_linux.cpp base/*_qt.cpp stats/*_linux.cpp text/*_linux.cpp text/*_qt.cpp
  persist/*_linux.cpp persist/*_qt.cpp window/*_linux.cpp)
add_library(ombrisk_linux STATIC ${ombrisk_linux_sources})
target_link_libraries(ombrisk_linux PUBLIC ombrisk_core Qt6::Core PkgConfig::MNL PRIVATE ombrisk_options)

if(OMBRISK_GUI)
  include(OmbriskQt OPTIONAL)
endif()
