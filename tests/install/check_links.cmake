# The programs given start without Qt Quick, Qml nor Quick 3D: those come with the 3D module, loaded
# at the first 3D view or picture.
# cmake -DPROGRAMS="a;b" -DMODULE=…/libzelvar-3d.so -P check_links.cmake

find_program(LDD ldd REQUIRED)
foreach(program IN LISTS PROGRAMS)
  if(NOT EXISTS ${program})
    message(FATAL_ERROR "not built: ${program}")
  endif()
  execute_process(COMMAND ${LDD} ${program} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd failed on ${program}")
  endif()
  string(REGEX MATCHALL "[^\n]*(Quick|Qml|quick|qml)[^\n]*" found "${libraries}")
  if(found)
    message(FATAL_ERROR "${program} links ${found}")
  endif()
  message(STATUS "without Qt Quick: ${program}")
endforeach()

# The module itself finds every library it needs, Qt Quick 3D among them.
execute_process(COMMAND ${LDD} ${MODULE} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
string(FIND "${libraries}" "not found" missing)
string(FIND "${libraries}" "libQt6Quick3D.so" quick3d)
if(NOT status EQUAL 0 OR NOT missing LESS 0 OR quick3d LESS 0)
  message(FATAL_ERROR "the 3D module does not find its libraries:\n${libraries}")
endif()
