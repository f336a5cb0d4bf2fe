# Writes the game's art files (palette and pictures) as one file for the
# page, which fetches it beside the game (page/art.js):
#   cmake -DOUTPUT=zantik.data "-DFILES=a.pal;b.pic;..." -P art_bundle.cmake
# Its first line is JSON, [["name", size], ...], the files in order; their
# bytes follow, one after the other, in the order of their names.
list(SORT FILES)
set(entries)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  file(SIZE ${file} size)
  list(APPEND entries "[\"${name}\",${size}]")
endforeach()
list(JOIN entries "," index)
file(WRITE ${OUTPUT}.index "[${index}]\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${OUTPUT}.index ${FILES}
                OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE status)
file(REMOVE ${OUTPUT}.index)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "art_bundle: cannot write ${OUTPUT}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
