# The program's icon as PNG files of given sizes, rendered from its drawing at build time (rsvg-convert, from
# librsvg2-bin), into FOLDER/NxN/com.hollin.Morvask.png. OUT is left empty without the tool.
find_program(RSVG_CONVERT rsvg-convert)
set(MORVASK_APP_ID com.hollin.Morvask)
set(MORVASK_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/desktop/${MORVASK_APP_ID}.svg)

function(morvask_icon_pngs out folder)
  set(_pngs)
  if(RSVG_CONVERT)
    foreach(_size ${ARGN})
      set(_png ${folder}/${_size}x${_size}/${MORVASK_APP_ID}.png)
      add_custom_command(OUTPUT ${_png}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/${_size}x${_size}
                         COMMAND ${RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${MORVASK_ICON_SVG}
                         DEPENDS ${MORVASK_ICON_SVG} VERBATIM)
      list(APPEND _pngs ${_png})
    endforeach()
  endif()
  set(${out} ${_pngs} PARENT_SCOPE)
endfunction()
