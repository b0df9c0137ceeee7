# Runs the command-line modes where there is no display at all (no DISPLAY, no WAYLAND_DISPLAY, no
# QT_QPA_PLATFORM), as over SSH: they run offscreen, print their results and exit as anywhere else,
# the self-test with every check it has, its 3D pictures aside: each of those is named on standard
# error as not made for want of an OpenGL context. Called by CTest with PROGRAM, WORK and SOURCE.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(bare env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

execute_process(COMMAND ${bare} ${PROGRAM} --photo-report ${WORK}/report.csv WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status STREQUAL "0" OR NOT out STREQUAL "300 produits\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "photo report without a display: status ${status}\n[${out}]\n${err}")
endif()
if(NOT EXISTS ${WORK}/report.csv)
  message(FATAL_ERROR "photo report without a display: no file written")
endif()

find_program(PYTHON python3 REQUIRED)
execute_process(COMMAND ${bare} ZR_EXPECT_3D=0 ${PYTHON} ${SOURCE}/tests/selftest/check_selftest.py ${PROGRAM}
                        ${WORK}/selftest
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 900)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "self-test without a display: status ${status}\n${out}\n${err}")
endif()
message(STATUS "${out}")
