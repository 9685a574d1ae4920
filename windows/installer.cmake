# The MSI (wixl, Debian's msitools): kioskadmin-<version>-x64.msi in the build folder;
# scripts/package --windows copies it to out/packages/. wixl takes the files from the folder it
# runs in, so they are staged there under their installed names.
find_program(KIOSK_WIXL wixl REQUIRED)
set(KIOSK_MSI ${CMAKE_CURRENT_BINARY_DIR}/kioskadmin-${PROJECT_VERSION}-x64.msi)
set(stage ${CMAKE_CURRENT_BINARY_DIR}/installer)
set(wxs ${CMAKE_CURRENT_LIST_DIR}/program/kioskadmin.wxs)
file(MAKE_DIRECTORY ${stage})
add_custom_command(
  OUTPUT ${KIOSK_MSI}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kioskadmin> ${stage}/kioskadmin.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${KIOSK_WEBVIEW2_LOADER} ${stage}/WebView2Loader.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kiosk_terminal_simulator> ${stage}/NepPosDLL64.dll
  COMMAND ${KIOSK_WIXL} --arch x64 -D Version=${PROJECT_VERSION} -o ${KIOSK_MSI} ${wxs}
  WORKING_DIRECTORY ${stage}
  DEPENDS kioskadmin kiosk_terminal_simulator ${wxs}
  VERBATIM)
add_custom_target(kioskadmin_msi ALL DEPENDS ${KIOSK_MSI})

# Installed and removed under wine in the tests' prefix: the files, the shortcut and its
# working folder, then nothing left; a lower version upgraded in place. Alone, so no other test
# changes the prefix meanwhile.
add_test(NAME windows_installer
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/program/check-installer ${KIOSK_WINE_PREFIX} ${KIOSK_MSI}
                 ${PROJECT_VERSION} ${KIOSK_WIXL} ${wxs} ${stage})
set_tests_properties(windows_installer PROPERTIES FIXTURES_REQUIRED wine_prefix RUN_SERIAL TRUE
                                                  SKIP_RETURN_CODE 77 TIMEOUT 900)

# The README's command, exactly as written, from the top of the checkout.
add_test(NAME windows_package_command
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/program/check-package-command ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(windows_package_command PROPERTIES RUN_SERIAL TRUE TIMEOUT 1800)
