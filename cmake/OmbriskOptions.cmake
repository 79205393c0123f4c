# Shared compile options: the language standard and the warnings, in one target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(ombrisk_options INTERFACE)
target_compile_features(ombrisk_options INTERFACE cxx_std_20)
target_compile_options(ombrisk_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(DEFINED ENV{CI})
  target_compile_options(ombrisk_options INTERFACE -Werror)
endif()

if(OMBRISK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
