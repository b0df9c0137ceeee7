include(GNUInstallDirs)

# One static library per subsystem folder; every .cpp in the folder belongs to it.
function(zelvar_module name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  # A subsystem's module/ folder is its shared module (zelvar_loaded_module), not part of the library.
  list(FILTER sources EXCLUDE REGEX "/src/${folder}/module/")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The shared module `name` of a subsystem, loaded at its first use (src/app/module.h): every source
# of src/<folder>/module/, linked to Qt and to the large libraries given, never to the program's own
# libraries (an undefined symbol stops the link). The subsystem's library waits for it, so that every
# program using the library finds it built in <build>/modules.
function(zelvar_loaded_module name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${folder}/module/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/module/*.h)
  set(target zelvar_${folder}_module)
  add_library(${target} MODULE ${sources})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME zelvar-${name}
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  add_dependencies(zelvar_${folder} ${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zelvar-rack)
endfunction()

# One test program per folder of tests/; every .cpp in the folder belongs to it.
# A folder without its own main.cpp uses the shared one of tests/support.
function(zelvar_tests folder)
  cmake_parse_arguments(ARG "GUI;XVFB" "" "DEPS;ENV" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  string(REPLACE "/" "_" tname "tests_${folder}")
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/tests/${folder}/main.cpp)
    if(ARG_GUI)
      list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/main_gui.cpp)
    else()
      list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/main.cpp)
    endif()
  endif()
  add_executable(${tname} ${sources})
  target_include_directories(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${tname} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(ARG_GUI)
    target_link_libraries(${tname} PRIVATE Qt6::Test)
  endif()
  target_compile_definitions(${tname} PRIVATE ZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             ZR_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  if(ARG_XVFB)
    # Real windows on an X server of their own: one test entry runs the whole program.
    find_program(XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${folder}.Xvfb
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x2000x24" $<TARGET_FILE:${tname}>)
    set_tests_properties(${folder}.Xvfb PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;${ARG_ENV}")
  else()
    gtest_discover_tests(${tname} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
  endif()
endfunction()
