# The two ways Pellora is delivered, made by cpack (tools/package.sh):
#   - a Debian package (component "installed"): the programs in /usr/bin, the delivered files in /usr/share/pellora
#     (the data folder of each user is filled from them on the first start), a menu entry with its icon, man pages;
#   - a portable folder as .tar.gz (component "portable"): the program folder itself, the executables with the
#     database, the report templates and the sample sheets beside them.

# The build makes what the packages hold; installing (and so cpack) only copies it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(PACKAGING_GZ)
foreach(page pellora.1 pellora-copytoserver.1 changelog)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${page}.in ${PACKAGING_DIR}/${page} @ONLY)
  # Debian wants them compressed without a time stamp, so that the same sources give the same package.
  add_custom_command(OUTPUT ${PACKAGING_DIR}/${page}.gz
                     COMMAND gzip -9nf -k ${PACKAGING_DIR}/${page}
                     DEPENDS ${PACKAGING_DIR}/${page})
  list(APPEND PACKAGING_GZ ${PACKAGING_DIR}/${page}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${PACKAGING_GZ})

file(GLOB SHIPPED_TEMPLATES ${CMAKE_SOURCE_DIR}/report/*.rmf)
file(GLOB SAMPLE_SHEETS ${CMAKE_SOURCE_DIR}/samples/*.xls)

install(TARGETS pellora pellora-copytoserver RUNTIME DESTINATION bin COMPONENT installed)
install(FILES ${DELIVERED_DB} ${SAMPLE_SHEETS} DESTINATION share/pellora COMPONENT installed)
install(FILES ${SHIPPED_TEMPLATES} DESTINATION share/pellora/report COMPONENT installed)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pellora.desktop DESTINATION share/applications COMPONENT installed)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pellora.svg DESTINATION share/icons/hicolor/scalable/apps
        COMPONENT installed)
install(FILES ${PACKAGING_DIR}/pellora.1.gz ${PACKAGING_DIR}/pellora-copytoserver.1.gz DESTINATION share/man/man1
        COMPONENT installed)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${PACKAGING_DIR}/changelog.gz DESTINATION share/doc/pellora
        COMPONENT installed)

install(TARGETS pellora pellora-copytoserver RUNTIME DESTINATION . COMPONENT portable)
install(FILES ${DELIVERED_DB} ${SAMPLE_SHEETS} ${CMAKE_SOURCE_DIR}/README.md DESTINATION . COMPONENT portable)
install(FILES ${SHIPPED_TEMPLATES} DESTINATION report COMPONENT portable)

set(CPACK_PACKAGE_NAME pellora)
set(CPACK_PACKAGE_VENDOR "Pellora developers")
set(CPACK_PACKAGE_CONTACT "Pellora developers <maintainers@pellora.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sales outbound notes of a pharmaceutical wholesaler")
# One text: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Pellora keys in, stores and prints the sales outbound notes of a pharmaceutical
wholesaler: a keyboard-driven entry form that grows the master data by itself,
a stock ledger, queries and sales analysis, printing through editable report
templates, spreadsheet export and import, backup and restore, on one SQLite
file or on a PostgreSQL server shared by several workstations. The interface
is Simplified Chinese.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR "DEB;TGZ")
# Each generator packs its own component, all of it in one file (packaging/cpackgenerators.cmake).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/cpackgenerators.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pellora.example.org/")
# The libraries the programs link come from dpkg-shlibdeps; what Qt loads at run time is named here: the database
# drivers, the window system's platform plugin, the translations of Qt's own dialogs and a Song typeface.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, fonts-arphic-uming")
# A backup of a server database is written by pg_dump.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client")

include(CPack)

# The package test packs what the build made, with a time of its own: lintian reads the whole package.
add_dependencies(tst_package pellora-copytoserver packaging_files)
target_compile_definitions(tst_package PRIVATE
  PELLORA_BINARY_DIR="${CMAKE_BINARY_DIR}" PELLORA_CPACK="${CMAKE_CPACK_COMMAND}" PELLORA_VERSION="${PROJECT_VERSION}")
set_tests_properties(tst_package PROPERTIES TIMEOUT 1800)
