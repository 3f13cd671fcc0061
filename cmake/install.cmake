# Installation: headers, the shared and static libraries, the command-line tool
# when it is built, a pkg-config file and a CMake package (sprbank::sprbank,
# sprbank::static, and the tool as the imported executable
# sprbank::sprbank-tool). Only these are exported; the object library and the
# warning flags stay inside the build.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/sprbank.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# include/sprbank/files/ belongs to the build tree's sprbank_files library
# (PNG and manifests), which is not installed.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/sprbank DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  PATTERN files EXCLUDE)

set_target_properties(sprbank PROPERTIES EXPORT_NAME sprbank)
set_target_properties(sprbank_static PROPERTIES EXPORT_NAME static)
install(TARGETS sprbank sprbank_static EXPORT sprbankTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The sprbank command, exported as sprbank::sprbank-tool so that a build can
# run it (to make banks, say).
if(TARGET sprbank_cli)
  set_target_properties(sprbank_cli PROPERTIES EXPORT_NAME sprbank-tool)
  install(TARGETS sprbank_cli EXPORT sprbankTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(SPRBANK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/sprbank)
install(EXPORT sprbankTargets NAMESPACE sprbank:: DESTINATION ${SPRBANK_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/sprbankConfig.cmake.in
  ${PROJECT_BINARY_DIR}/sprbankConfig.cmake INSTALL_DESTINATION ${SPRBANK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/sprbankConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/sprbankConfig.cmake ${PROJECT_BINARY_DIR}/sprbankConfigVersion.cmake
  DESTINATION ${SPRBANK_CMAKE_DIR})

# pkg-config: the prefix is found from the file's own place, so the file stays
# right when the tree is installed with --prefix or moved.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(SPRBANK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(SPRBANK_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(SPRBANK_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH up /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(SPRBANK_PC_PREFIX "\${pcfiledir}/${up}")
  set(SPRBANK_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(SPRBANK_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/sprbank.pc.in ${PROJECT_BINARY_DIR}/sprbank.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sprbank.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
