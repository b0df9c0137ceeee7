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

# The manual, rendered from its HTML chapters at the top of the build folder, beside the program,
# where it is looked for.
file(GLOB zr_manual_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/manual/*)
set(ZR_NOTICE ${CMAKE_BINARY_DIR}/Notice.pdf)
add_custom_command(
  OUTPUT ${ZR_NOTICE}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:zelvar-notice> ${CMAKE_SOURCE_DIR}/resources/manual ${ZR_NOTICE}
  DEPENDS zelvar-notice ${zr_manual_sources} ${zr_icon_files}
  COMMENT "Notice de Zelvar - Rack (PDF)"
  VERBATIM)
add_custom_target(zelvar_notice ALL DEPENDS ${ZR_NOTICE})
install(FILES ${ZR_NOTICE} DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvar-rack)
