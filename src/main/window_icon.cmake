# The 16 x 16 window icon, packed like the page files (asset_packer, symbol kWindowIcon): sets
# `variable` to the generated source.
set(KIOSK_WINDOW_ICON_PNG ${CMAKE_CURRENT_LIST_DIR}/../../packaging/icons/kioskadmin-16.png)
function(kiosk_window_icon variable)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/window-icon)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/window_icon.cc)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${KIOSK_WINDOW_ICON_PNG} ${dir}/
    COMMAND asset_packer ${dir} ${out} kWindowIcon
    DEPENDS ${KIOSK_WINDOW_ICON_PNG} asset_packer
    VERBATIM)
  set(${variable} ${out} PARENT_SCOPE)
endfunction()
