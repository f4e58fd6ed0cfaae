# gridtally_man_page(NAME SECTION) makes the manual page docs/NAME.SECTION.in ready:
# configured with the project's version (@PROJECT_VERSION@ in its .TH line) into
# <build>/man/NAME.SECTION; with GRIDTALLY_INSTALL, also compressed (as Debian
# wants it) and installed into the manual's section. Call it once for each page;
# every page is listed in the global property GRIDTALLY_MAN_PAGES, which the tests
# check (tests/man_page_check.sh).
include(GNUInstallDirs)

# gridtally_gzip(INPUT OUTPUT) compresses INPUT into OUTPUT when the project is
# configured (a changed input configures the project again), without name or time,
# so that the same text always gives the same bytes.
function(gridtally_gzip input output)
  find_program(GRIDTALLY_GZIP gzip REQUIRED)
  execute_process(COMMAND ${GRIDTALLY_GZIP} -9n -c ${input} OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()

function(gridtally_man_page name section)
  set(page ${PROJECT_BINARY_DIR}/man/${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/docs/${name}.${section}.in ${page} @ONLY)
  set_property(GLOBAL APPEND PROPERTY GRIDTALLY_MAN_PAGES ${page})
  if(GRIDTALLY_INSTALL)
    gridtally_gzip(${page} ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endfunction()
