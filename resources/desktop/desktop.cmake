# What `cmake --install` puts on a Linux desktop besides the pictures: the program, its menu entry
# and the type of its project files. Included from src/CMakeLists.txt once the program is defined.

include(GNUInstallDirs)

install(TARGETS zelvar-rack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zelvar-rack.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zelvar-rack.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# The icons, unless the resources' own rules install them.
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/resources/resources.cmake)
  file(GLOB zr_desktop_icons ${CMAKE_SOURCE_DIR}/resources/icons/zelvar-rack-*.png)
  foreach(icon IN LISTS zr_desktop_icons)
    get_filename_component(stem ${icon} NAME_WE)
    string(REGEX REPLACE "^zelvar-rack-" "" size ${stem})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME zelvar-rack.png)
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/resources/icons/zelvar-rack.svg)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/zelvar-rack.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  endif()
endif()

# The manual, built next to the program; the program also looks for it in this folder.
install(FILES ${CMAKE_BINARY_DIR}/Notice.pdf DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvar-rack OPTIONAL)
