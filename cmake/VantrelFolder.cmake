# Each subsystem folder gives two libraries by the same rule: its *.cpp files are the core
# library (no Qt) named vantrel_<folder>, its gui/*.cpp files the window library named
# vantrel_<folder>_gui. New files are picked up without editing any CMake file. A folder whose
# helpers talk to the operating system keeps each system's side in posix/*.cpp and
# windows/*.cpp (gui/posix/*.cpp and gui/windows/*.cpp for its windows); the library takes the
# one of the system it is built for, so no other file knows which system it runs on.
#
# Window code turns text into QString only where it says how (QStringLiteral, fromLatin1,
# fromStdString, tr): a plain char* never becomes a QString in an unstated encoding.
function(vantrel_folder folder)
  cmake_parse_arguments(ARG "" "" "CORE_DEPS;GUI_DEPS" ${ARGN})
  if(WIN32)
    set(system_folder windows)
  else()
    set(system_folder posix)
  endif()
  file(GLOB core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${system_folder}/*.cpp)
  set(gui_sources "")
  if(VANTREL_GUI)
    file(GLOB gui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gui/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/gui/${system_folder}/*.cpp)
  endif()
  if(core_sources)
    add_library(vantrel_${folder} STATIC ${core_sources})
    string(REPLACE ";" "," deps "${ARG_CORE_DEPS}")
    set_property(GLOBAL APPEND PROPERTY VANTREL_DEPS "vantrel_${folder}=${deps}")
    set_property(GLOBAL APPEND PROPERTY VANTREL_CORE_LIBS vantrel_${folder})
  endif()
  if(gui_sources)
    add_library(vantrel_${folder}_gui STATIC ${gui_sources})
    target_compile_definitions(vantrel_${folder}_gui PRIVATE QT_NO_CAST_FROM_ASCII)
    string(REPLACE ";" "," deps "${ARG_GUI_DEPS}")
    set_property(GLOBAL APPEND PROPERTY VANTREL_DEPS "vantrel_${folder}_gui=${deps}")
    if(core_sources)
      target_link_libraries(vantrel_${folder}_gui PUBLIC vantrel_${folder})
    endif()
    set_property(GLOBAL APPEND PROPERTY VANTREL_GUI_LIBS vantrel_${folder}_gui)
  endif()
endfunction()

# Links the folder libraries to their dependencies once every folder is known, skipping
# libraries of folders that have no sources yet.
function(vantrel_link_folders)
  get_property(entries GLOBAL PROPERTY VANTREL_DEPS)
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} lib)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${entry}" ${start} -1 deps)
    string(REPLACE "," ";" deps "${deps}")
    foreach(dep IN LISTS deps)
      if(TARGET ${dep} OR dep MATCHES "::")
        target_link_libraries(${lib} PUBLIC ${dep})
      endif()
    endforeach()
  endforeach()
endfunction()
