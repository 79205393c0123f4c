# The Linux adapters (rtnetlink table source, QSettings store, XDG autostart, locale, clock,
# application facts) and, with OMBRISK_GUI, the Qt front end `ombrisk`.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MNL REQUIRED IMPORTED_TARGET libmnl)
find_package(Qt6 REQUIRED COMPONENTS Core)
# NetworkManager's networks are read over D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)

add_library(ombrisk_linux STATIC
  stats/if_table_query_linux.cpp
  stats/network_source_nm_qt.cpp
  text/locale_qt.cpp
  persist/app_facts_linux.cpp
  persist/logon_start_linux.cpp
  persist/settings_backend_qt.cpp
  persist/xdg_linux.cpp
  ledger/ledger_file_linux.cpp
  window/clock_linux.cpp)
target_link_libraries(ombrisk_linux PUBLIC ombrisk_core Qt6::Core PkgConfig::MNL PRIVATE ombrisk_options)
add_dependencies(ombrisk_linux ombrisk_check_layers)
target_link_libraries(ombrisk_linux PRIVATE Qt6::DBus)

if(OMBRISK_GUI)
  include(OmbriskQt OPTIONAL)
endif()
