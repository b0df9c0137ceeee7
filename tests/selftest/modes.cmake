# Runs the program's command-line modes as a user would, and checks their output, their exit status
# and that nothing reaches standard error. Called by CTest with PROGRAM and WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(ENV{QT_QPA_PLATFORM} offscreen)

function(run_mode name expected_status expected_out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "${name}: exit status ${status}, expected ${expected_status}\n${out}\n${err}")
  endif()
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${name}: standard error is not empty:\n${err}")
  endif()
  if(NOT out STREQUAL "${expected_out}")
    message(FATAL_ERROR "${name}: printed\n[${out}]\nexpected\n[${expected_out}]")
  endif()
endfunction()

run_mode("photo report" 0 "300 produits\n" --photo-report ${WORK}/report.csv)
file(READ ${WORK}/report.csv report)
string(REGEX MATCHALL "\n" lines "${report}")
list(LENGTH lines count)
if(NOT count EQUAL 300)
  message(FATAL_ERROR "photo report: ${count} line feeds, expected 300")
endif()

run_mode("contact sheets" 0 "300 produits en 13 planches\n" --photo-sheets ${WORK}/planches)
file(GLOB sheets ${WORK}/planches/planche-*.png)
list(LENGTH sheets count)
if(NOT count EQUAL 13)
  message(FATAL_ERROR "contact sheets: ${count} files, expected 13")
endif()

# An option without its value is passed over; the first option of the order wins over a later one.
run_mode("value from a later option" 0 "300 produits\n" --selftest --photo-report ${WORK}/r2.csv)

# The self-test: every line a verdict, none of them "KO", status 0, nothing on standard error.
execute_process(COMMAND ${PROGRAM} --selftest ${WORK}/selftest WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR out MATCHES "(^|\n)KO " OR NOT out MATCHES "^ok  ")
  message(FATAL_ERROR "self-test: status ${status}\n${out}\nstandard error:\n${err}")
endif()
