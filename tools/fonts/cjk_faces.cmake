# The app's own Chinese faces: the system's Noto Sans/Serif CJK SC cut to the
# characters the app draws (subset_cjk.py), into fonts/ beside the program.
# Target pathwend_cjk_faces; PATHWEND_FONT_DIR is the folder, for the programs
# that load the faces from the build tree (tests, benchmarks); PATHWEND_FONTS_CUT
# says whether they are made.
# Needs Python 3 with fontTools (Debian: python3-fonttools) and the Noto CJK
# collections (fonts-noto-cjk); without them the app draws from the system
# faces, as it does for any character the cut faces lack.

set(PATHWEND_FONT_DIR ${CMAKE_BINARY_DIR}/src/app/fonts)
set(PATHWEND_FONTS_CUT 0)

set(_pw_font_python "")
find_program(_pw_system_python3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(_pw_path_python3 python3)
foreach(py IN ITEMS ${_pw_system_python3} ${_pw_path_python3})
  execute_process(COMMAND ${py} -c "import fontTools.subset" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(_pw_font_python ${py})
    break()
  endif()
endforeach()
find_path(PATHWEND_NOTO_CJK_DIR NotoSansCJK-Regular.ttc
          PATHS /usr/share/fonts/opentype/noto /usr/share/fonts/noto-cjk /usr/share/fonts/google-noto-cjk)

# The icon font goes beside them as a file of its own too, cut or not: added
# by file name it is mapped, not read from the resources into memory.
configure_file(${CMAKE_SOURCE_DIR}/assets/fonts/MaterialIconsOutlined-Regular.otf
               ${PATHWEND_FONT_DIR}/MaterialIconsOutlined-Regular.otf COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-MaterialIcons.txt
               ${PATHWEND_FONT_DIR}/LICENSE-MaterialIcons.txt COPYONLY)

add_custom_target(pathwend_cjk_faces)
if(NOT _pw_font_python OR NOT PATHWEND_NOTO_CJK_DIR)
  message(WARNING "Python's fontTools or the Noto CJK collections are missing: the app will draw "
                  "Chinese from the system's full faces (more memory). Debian: python3-fonttools fonts-noto-cjk")
  return()
endif()

file(GLOB_RECURSE _pw_ui_text CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/*.qml ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
file(GLOB _pw_book_text CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/data/*.json)
set(_pw_script ${CMAKE_SOURCE_DIR}/tools/fonts/subset_cjk.py)
# Two sets: "text" for the sans the handbook and the reader's own words are
# drawn in (every character they hold, and the common ones a reader types);
# "ui" for the serif only the welcome scene's fixed words use.
set(_pw_chars_text ${CMAKE_BINARY_DIR}/fonts/cjk_chars_text.txt)
set(_pw_chars_ui ${CMAKE_BINARY_DIR}/fonts/cjk_chars_ui.txt)
add_custom_command(
  OUTPUT ${_pw_chars_text}
  COMMAND ${_pw_font_python} ${_pw_script} chars ${_pw_chars_text} --common ${_pw_ui_text} ${_pw_book_text}
  DEPENDS ${_pw_script} ${_pw_ui_text} ${_pw_book_text}
  COMMENT "Characters the handbook and the screens draw"
  VERBATIM)
add_custom_command(
  OUTPUT ${_pw_chars_ui}
  COMMAND ${_pw_font_python} ${_pw_script} chars ${_pw_chars_ui} ${_pw_ui_text}
  DEPENDS ${_pw_script} ${_pw_ui_text}
  COMMENT "Characters the screens' own words draw"
  VERBATIM)

# collection | index of the SC face in it | family | file | characters
set(_pw_faces
  "NotoSansCJK-Regular.ttc|2|Pathwend Sans|PathwendSans-Regular.otf|text"
  "NotoSansCJK-Bold.ttc|2|Pathwend Sans|PathwendSans-Bold.otf|text"
  "NotoSerifCJK-Regular.ttc|2|Pathwend Serif|PathwendSerif-Regular.otf|ui"
  "NotoSerifCJK-Bold.ttc|2|Pathwend Serif|PathwendSerif-Bold.otf|ui")
set(_pw_outputs)
foreach(face IN LISTS _pw_faces)
  string(REPLACE "|" ";" f "${face}")
  list(GET f 0 collection)
  list(GET f 1 index)
  list(GET f 2 family)
  list(GET f 3 file)
  list(GET f 4 set)
  add_custom_command(
    OUTPUT ${PATHWEND_FONT_DIR}/${file}
    COMMAND ${_pw_font_python} ${_pw_script} cut ${PATHWEND_NOTO_CJK_DIR}/${collection} ${index} ${family}
            ${_pw_chars_${set}} ${PATHWEND_FONT_DIR}/${file}
    DEPENDS ${_pw_script} ${_pw_chars_${set}} ${PATHWEND_NOTO_CJK_DIR}/${collection}
    COMMENT "Cutting ${file}"
    VERBATIM)
  list(APPEND _pw_outputs ${PATHWEND_FONT_DIR}/${file})
endforeach()
# The faces' licence travels with them.
set(_pw_licence /usr/share/doc/fonts-noto-cjk/copyright)
if(EXISTS ${_pw_licence})
  configure_file(${_pw_licence} ${PATHWEND_FONT_DIR}/LICENSE-NotoCJK.txt COPYONLY)
endif()
add_custom_target(pathwend_cjk_faces_cut DEPENDS ${_pw_outputs})
set(PATHWEND_FONTS_CUT 1)
add_dependencies(pathwend_cjk_faces pathwend_cjk_faces_cut)
