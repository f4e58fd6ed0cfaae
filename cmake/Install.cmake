# Installation: the gridmap library with its public headers, the gridtally command
# (its manual page comes with gridtally_man_page), and the files a consumer finds
# them by: a CMake package (find_package(GridTally CONFIG), target
# GridTally::gridmap) and gridtally.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GRIDTALLY_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/gridtally)
set(GRIDTALLY_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/GridTally)

# The public headers, by name wherever they live under src/: everything else there
# serves the implementation. tools/check-install.sh compares the installed headers
# with this list.
set(GRIDTALLY_PUBLIC_HEADER_NAMES TPoint.h TAxis.h TAxisTools.h TMap.h TPointTools.h TARCGISFileTools.h TMapTools.h
                                  TVectorTools.h TGridCells.h TGridHeader.h TGridFault.h TCellPlace.h TByteSource.h)
file(GLOB_RECURSE GRIDTALLY_ALL_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
set(GRIDTALLY_PUBLIC_HEADERS ${GRIDTALLY_GENERATED_INCLUDE_DIR}/GridTallyVersion.h)
foreach(name IN LISTS GRIDTALLY_PUBLIC_HEADER_NAMES)
  set(found ${GRIDTALLY_ALL_HEADERS})
  list(FILTER found INCLUDE REGEX "/${name}$")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "The public header ${name} should be one file under src/, found: ${found}")
  endif()
  list(APPEND GRIDTALLY_PUBLIC_HEADERS ${found})
endforeach()

target_include_directories(gridmap PUBLIC $<INSTALL_INTERFACE:${GRIDTALLY_INSTALL_INCLUDEDIR}>)
if(BUILD_SHARED_LIBS)
  # The installed command finds the shared library next to it, wherever the prefix is.
  file(RELATIVE_PATH GRIDTALLY_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(gridtally gridcensus PROPERTIES INSTALL_RPATH "$ORIGIN/${GRIDTALLY_BIN_TO_LIB}")
endif()

install(TARGETS gridmap EXPORT GridTallyTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS gridtally gridcensus RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${GRIDTALLY_PUBLIC_HEADERS} DESTINATION ${GRIDTALLY_INSTALL_INCLUDEDIR})

install(EXPORT GridTallyTargets NAMESPACE GridTally:: DESTINATION ${GRIDTALLY_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/GridTallyConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/GridTallyConfig.cmake
                              INSTALL_DESTINATION ${GRIDTALLY_INSTALL_CMAKEDIR})
# Before 1.0 a minor release may change the interface.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(GRIDTALLY_COMPATIBILITY SameMinorVersion)
else()
  set(GRIDTALLY_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/GridTallyConfigVersion.cmake
                                 COMPATIBILITY ${GRIDTALLY_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/GridTallyConfig.cmake ${PROJECT_BINARY_DIR}/GridTallyConfigVersion.cmake
        DESTINATION ${GRIDTALLY_INSTALL_CMAKEDIR})

# The .pc file locates the prefix from its own place, so the installed tree can
# move; directories given as absolute paths stay as given.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(GRIDTALLY_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(GRIDTALLY_PC_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR})
  set(GRIDTALLY_PC_INCLUDEDIR ${CMAKE_INSTALL_FULL_INCLUDEDIR}/gridtally)
else()
  file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(GRIDTALLY_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(GRIDTALLY_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(GRIDTALLY_PC_INCLUDEDIR "\${prefix}/${GRIDTALLY_INSTALL_INCLUDEDIR}")
endif()
# A program links the static library with zlib's too, whether or not it asks
# pkg-config for a static link; the shared library brings its own.
if(BUILD_SHARED_LIBS)
  set(GRIDTALLY_PC_ZLIB "Requires.private: zlib")
else()
  set(GRIDTALLY_PC_ZLIB "Requires: zlib")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/gridtally.pc.in ${PROJECT_BINARY_DIR}/gridtally.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/gridtally.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
