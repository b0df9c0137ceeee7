# What `cmake --install` puts on a Linux desktop besides the pictures and the manual (installed by
# resources.cmake): the program, its menu entry and the type of its project files. Included from
# src/CMakeLists.txt once the program is defined.

include(GNUInstallDirs)

install(TARGETS zelvar-rack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zelvar-rack.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zelvar-rack.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
