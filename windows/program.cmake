# The Windows program's identity and packaging: kioskadmin.exe (src/main) gets its icons,
# version information and manifest; then the MSI; and their tests under wine.
set(program_dir ${CMAKE_CURRENT_LIST_DIR}/program)

# The application icon: 16, 32, 48 and 128 as 32-bit images, 256 as PNG.
set(icons ${PROJECT_SOURCE_DIR}/packaging/icons)
set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/program)
find_program(KIOSK_ICOTOOL icotool REQUIRED)
find_program(KIOSK_CONVERT convert REQUIRED)
add_custom_command(
  OUTPUT ${icon_dir}/kioskadmin.ico
  COMMAND ${KIOSK_CONVERT} ${icons}/kioskadmin-256.png -resize 48x48 -define png:exclude-chunks=date,time
          PNG32:${icon_dir}/kioskadmin-48.png
  COMMAND ${KIOSK_ICOTOOL} -c -o ${icon_dir}/kioskadmin.ico ${icons}/kioskadmin-16.png ${icons}/kioskadmin-32.png
          ${icon_dir}/kioskadmin-48.png ${icons}/kioskadmin-128.png -r ${icons}/kioskadmin-256.png
  DEPENDS ${icons}/kioskadmin-16.png ${icons}/kioskadmin-32.png ${icons}/kioskadmin-128.png
          ${icons}/kioskadmin-256.png
  VERBATIM)
set(KIOSK_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
configure_file(${program_dir}/kioskadmin.manifest ${icon_dir}/kioskadmin.manifest @ONLY)
file(WRITE ${icon_dir}/version.h.new
     "#define KIOSK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}\n#define KIOSK_VERSION_MINOR ${PROJECT_VERSION_MINOR}\n"
     "#define KIOSK_VERSION_PATCH ${PROJECT_VERSION_PATCH}\n#define KIOSK_VERSION_TEXT \"${PROJECT_VERSION}\"\n")
file(COPY_FILE ${icon_dir}/version.h.new ${icon_dir}/version.h ONLY_IF_DIFFERENT)
# The program is defined in another folder, which sees the icon's rule only through a target.
add_custom_target(kioskadmin_resources DEPENDS ${icon_dir}/kioskadmin.ico)
add_dependencies(kioskadmin kioskadmin_resources)
set_source_files_properties(${program_dir}/kioskadmin.rc TARGET_DIRECTORY kioskadmin PROPERTIES
  OBJECT_DEPENDS "${icon_dir}/kioskadmin.ico;${icon_dir}/kioskadmin.manifest;${icon_dir}/version.h")
target_sources(kioskadmin PRIVATE ${program_dir}/kioskadmin.rc)
target_include_directories(kioskadmin PRIVATE ${icon_dir})

# The installer: out/packages/kioskadmin-<version>-x64.msi through scripts/package --windows.
include(${CMAKE_CURRENT_LIST_DIR}/installer.cmake)

# ---- tests

# The program itself: no runtime under wine, so no window, the fatal message, status 101; and
# what the executable carries, read back from the file.
add_test(NAME windows_kioskadmin_without_runtime
         COMMAND ${program_dir}/check-without-runtime ${KIOSK_WINE_PREFIX} $<TARGET_FILE:kioskadmin>)
add_test(NAME windows_kioskadmin_executable
         COMMAND ${program_dir}/check-executable $<TARGET_FILE:kioskadmin> ${PROJECT_VERSION})
set_tests_properties(windows_kioskadmin_without_runtime PROPERTIES FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77
                                                                   TIMEOUT 120)
