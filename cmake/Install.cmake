# Installing and packaging. A built program is portable: the files of Data/
# are put beside the executable (build/Data), never replacing one there. An
# installed program keeps them under share/ and copies them into the user's
# data folder on its first start.
add_custom_target(tq_shipped_data ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR}/Data -DTO=${CMAKE_BINARY_DIR}/Data
          -P ${PROJECT_SOURCE_DIR}/cmake/CopyMissing.cmake
  COMMENT "Shipped data files beside the program")

include(GNUInstallDirs)
install(TARGETS tallyquill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tallyquill/Data)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tallyquill.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/icons/tallyquill.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/tallyquill-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tallyquill.png)
endforeach()

# cpack -G DEB: the libraries' packages come from dpkg-shlibdeps; what the
# program loads at run time without linking it is named here.
set(CPACK_PACKAGE_NAME tallyquill)
set(CPACK_PACKAGE_VENDOR "Tallyquill")
set(CPACK_PACKAGE_CONTACT "Tallyquill developers <tallyquill@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Issue, print and keep fee receipts (收据) for schools and training centres")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-noto-cjk, qt6-translations-l10n, ${TQ_LIBPQ_SONAME_PACKAGE}, ${TQ_XLSXWRITER_SONAME_PACKAGE}")
# The menu entry "计算器" starts the desktop's calculator.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-calculator | galculator")
include(CPack)
