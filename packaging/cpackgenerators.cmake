# Read by cpack once for each generator: the Debian package holds the installed layout, the archive the portable
# program folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL installed)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
  set(CPACK_PACKAGE_FILE_NAME "pellora-${CPACK_PACKAGE_VERSION}-portable")
  set(CPACK_ARCHIVE_FILE_NAME "pellora-${CPACK_PACKAGE_VERSION}-portable")
  # Unpacked, it is one folder of that name.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
