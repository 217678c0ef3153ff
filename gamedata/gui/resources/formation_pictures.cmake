# The pitch picture and the marker strip of the Formation page are this project's own drawings:
# a small program draws them at build time and the window library carries them as resources
# (":/formation/pitch.bmp", ":/formation/markers.bmp").
add_executable(make_formation_pictures ${CMAKE_CURRENT_LIST_DIR}/make_formation_pictures.cpp)
target_link_libraries(make_formation_pictures PRIVATE vantrel_media vantrel_platform Qt6::Gui)
set_target_properties(make_formation_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(formation_pictures_dir ${CMAKE_CURRENT_BINARY_DIR}/formation_pictures)
add_custom_command(
  OUTPUT ${formation_pictures_dir}/pitch.bmp ${formation_pictures_dir}/markers.bmp
  COMMAND make_formation_pictures ${formation_pictures_dir}
  DEPENDS make_formation_pictures
  VERBATIM)
qt_add_resources(vantrel_gamedata_gui formation_pictures
  PREFIX /formation
  BASE ${formation_pictures_dir}
  FILES ${formation_pictures_dir}/pitch.bmp ${formation_pictures_dir}/markers.bmp)
