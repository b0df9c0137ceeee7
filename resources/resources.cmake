# The pictures compiled into the application library, and what the installation carries besides
# the program: the icon in every size and the manual. Included from src/CMakeLists.txt.

set(ZR_ICON_SIZES 16 32 48 64 128 256 512)
set(zr_icon_files)
foreach(size IN LISTS ZR_ICON_SIZES)
  list(APPEND zr_icon_files ${CMAKE_SOURCE_DIR}/resources/icons/zelvar-rack-${size}.png)
endforeach()

qt_add_resources(zelvar_app zelvar_app_pictures
  PREFIX "/"
  BASE ${CMAKE_SOURCE_DIR}/resources
  FILES ${CMAKE_SOURCE_DIR}/resources/images/default_company_logo.png ${zr_icon_files})

include(GNUInstallDirs)
foreach(size IN LISTS ZR_ICON_SIZES)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/zelvar-rack-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zelvar-rack.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/zelvar-rack.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
