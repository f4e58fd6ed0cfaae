# gridtally_man_page(NAME SECTION) makes the manual page docs/NAME.SECTION.in ready:
# configured with the project's version (@PROJECT_VERSION@ in its .TH line) into
# <build>/man/NAME.SECTION; with GRIDTALLY_INSTALL, also compressed (as Debian
# wants it) and installed into the manual's section. Every page is listed in the
# global property GRIDTALLY_MAN_PAGES, which the tests check.
include(GNUInstallDirs)

function(gridtally_man_page name section)
  set(page ${PROJECT_BINARY_DIR}/man/${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/docs/${name}.${section}.in ${page} @ONLY)
  set_property(GLOBAL APPEND PROPERTY GRIDTALLY_MAN_PAGES ${page})
  if(GRIDTALLY_INSTALL)
    find_program(GRIDTALLY_GZIP gzip REQUIRED)
    # -n leaves out the name and time, so that the same page compresses to the same bytes.
    add_custom_command(OUTPUT ${page}.gz COMMAND ${GRIDTALLY_GZIP} -9n -c ${page} > ${page}.gz DEPENDS ${page}
                       COMMENT "Compressing the manual page ${name}.${section}")
    add_custom_target(${name}_man_page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endfunction()
