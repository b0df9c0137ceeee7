# Checks that a program does not load some libraries when it starts, while the shared module that
# holds them does load them: cmake -DPROGRAM=… -DMODULE=… -DLIBRARIES=<regex> -P check_linked.cmake

find_program(LDD ldd REQUIRED)
function(loaded file out)
  execute_process(COMMAND ${LDD} ${file} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd ${file} failed (${status})")
  endif()
  string(REGEX MATCHALL "[^\n\t /]*(${LIBRARIES})[^\n\t /]*\\.so[^\n\t /]*" found "${text}")
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

loaded(${PROGRAM} in_program)
if(in_program)
  message(FATAL_ERROR "${PROGRAM} loads at start: ${in_program}")
endif()
loaded(${MODULE} in_module)
if(NOT in_module)
  message(FATAL_ERROR "${MODULE} loads none of ${LIBRARIES}")
endif()
message(STATUS "${PROGRAM} starts without ${in_module}, loaded by ${MODULE}")
