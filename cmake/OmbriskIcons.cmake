# The icon is drawn once, as SVG (res/ombrisk.svg); both platforms render the sizes they need
# from it at build time with rsvg-convert.

find_program(OMBRISK_RSVG_CONVERT rsvg-convert)
if(NOT OMBRISK_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert was not found: it renders the icon from res/ombrisk.svg "
                      "(Debian package librsvg2-bin; scripts/install-deps installs it)")
endif()

# ombrisk_render_icons(OUT-VARIABLE FOLDER SIZE...): a rule for each size that renders
# FOLDER/ombrisk-SIZE.png; OUT-VARIABLE gets the files, in the order of the sizes.
function(ombrisk_render_icons out folder)
  set(svg ${PROJECT_SOURCE_DIR}/res/ombrisk.svg)
  set(pngs)
  foreach(size ${ARGN})
    set(png ${folder}/ombrisk-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${OMBRISK_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${out} ${pngs} PARENT_SCOPE)
endfunction()
