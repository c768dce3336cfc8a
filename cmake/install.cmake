# What `cmake --install` and the Debian package put where. The completion
# scripts and the manual page are made by the built program itself, so they
# always agree with its command tree.
include(GNUInstallDirs)

set(QUIREL_GENERATED ${CMAKE_BINARY_DIR}/share)
set(completion_files
  ${QUIREL_GENERATED}/quirel.bash
  ${QUIREL_GENERATED}/_quirel
  ${QUIREL_GENERATED}/quirel.fish)
add_custom_command(OUTPUT ${completion_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIREL_GENERATED}
  COMMAND quirel completion bash > ${QUIREL_GENERATED}/quirel.bash
  COMMAND quirel completion zsh > ${QUIREL_GENERATED}/_quirel
  COMMAND quirel completion fish > ${QUIREL_GENERATED}/quirel.fish
  DEPENDS quirel
  COMMENT "Writing the completion scripts")

add_executable(quirel-manual src/manual_main.cpp)
target_link_libraries(quirel-manual PRIVATE quirel_cli)
set(manual ${QUIREL_GENERATED}/quirel.1.gz)
add_custom_command(OUTPUT ${manual}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIREL_GENERATED}
  COMMAND quirel-manual ${PROJECT_VERSION} | gzip -9n > ${manual}
  DEPENDS quirel-manual
  COMMENT "Writing the manual page")
add_custom_target(quirel_shell_files ALL DEPENDS ${completion_files} ${manual})

install(TARGETS quirel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quirel-serve LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quirel)
install(FILES ${QUIREL_GENERATED}/quirel.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quirel)
install(FILES ${QUIREL_GENERATED}/_quirel
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${QUIREL_GENERATED}/quirel.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The syntax definitions compiled into the program, with their licences.
install(FILES ${CMAKE_BINARY_DIR}/SYNTAX-NOTICE.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: its runtime dependencies are read off the installed
# binary by dpkg-shlibdeps, so they follow what is actually linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quirel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "quirel developers <quirel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Markdown to self-contained HTML pages to read, present and print")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "quirel formats Markdown files into presentable HTML pages that carry their styles,\n scripts, fonts and images inside: pages to read on screen, to present from, or to\n print as paged A4 documents.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Web images are fetched with libcurl, which is opened on first use only and
# so is invisible to dpkg-shlibdeps; so are e-books written with libzip.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.88), libzip4 (>= 1.7)")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS chromium)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
