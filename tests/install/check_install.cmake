# Installs the build into a fresh prefix and checks that a desktop finds everything there:
# cmake -DBUILD_DIR=… -DPREFIX=… -DLIBDIR=lib -P check_install.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status})")
endif()

set(expected
    bin/zelvar-rack
    ${LIBDIR}/zelvar-rack/libzelvar-3d.so
    ${LIBDIR}/zelvar-rack/libzelvar-pdf.so
    ${LIBDIR}/zelvar-rack/libzelvar-photos.so
    ${LIBDIR}/zelvar-rack/zelvar-fiche
    share/applications/zelvar-rack.desktop
    share/mime/packages/zelvar-rack.xml
    share/icons/hicolor/48x48/apps/zelvar-rack.png
    share/icons/hicolor/256x256/apps/zelvar-rack.png
    share/icons/hicolor/scalable/apps/zelvar-rack.svg
    share/zelvar-rack/Notice.pdf)
foreach(f IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
  message(STATUS "installed: ${f}")
endforeach()

# Every module the build made is installed where the program looks for it.
file(GLOB modules RELATIVE ${BUILD_DIR}/modules ${BUILD_DIR}/modules/libzelvar-*.so)
foreach(m IN LISTS modules)
  if(NOT EXISTS ${PREFIX}/${LIBDIR}/zelvar-rack/${m})
    message(FATAL_ERROR "module not installed: ${LIBDIR}/zelvar-rack/${m}")
  endif()
  message(STATUS "installed: ${LIBDIR}/zelvar-rack/${m}")
endforeach()

# The menu entry starts the installed program on the project files it is given.
file(READ ${PREFIX}/share/applications/zelvar-rack.desktop entry)
foreach(line "Exec=zelvar-rack %F" "Icon=zelvar-rack" "MimeType=application/x-zelvar-rack;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\"")
  endif()
endforeach()

# The type database built from the package gives *.zlrack files the program's type.
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND ${UPDATE_MIME} ${PREFIX}/share/mime RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "update-mime-database refused the type file")
  endif()
  file(READ ${PREFIX}/share/mime/globs2 globs)
  string(FIND "${globs}" "application/x-zelvar-rack:*.zlrack" at)
  if(at LESS 0)
    message(FATAL_ERROR "*.zlrack is not bound to application/x-zelvar-rack")
  endif()
endif()
