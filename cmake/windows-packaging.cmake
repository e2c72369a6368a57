# Windows only: the program's icon and version resource, a windowed program
# (no console window from a shortcut), and the setup program
# build-windows/VELDRA-Ondivo-<version>-installation.exe made with NSIS.
# Included by CMakeLists.txt once the veldra-ondivo target exists.
foreach(tool rsvg-convert icotool makensis)
  string(MAKE_C_IDENTIFIER "VELDRA_${tool}" var)
  find_program(${var} ${tool})
  if(NOT ${var})
    message(FATAL_ERROR "${tool} is missing: run scripts/setup (it installs librsvg2-bin, icoutils and nsis).")
  endif()
endforeach()

# The .ico is drawn from the front end's own icon at the sizes Windows asks
# for (lists, Start menu, desktop, Explorer); the big one is kept as PNG.
set(VELDRA_ICON_SOURCE ${CMAKE_SOURCE_DIR}/web/public/favicon.svg)
set(VELDRA_ICON_DIR ${CMAKE_BINARY_DIR}/generated/icon)
set(VELDRA_ICON_FILE ${VELDRA_ICON_DIR}/veldra-ondivo.ico)
set(icon_commands)
set(icon_pngs)
foreach(size 16 20 24 32 40 48 64 256)
  list(APPEND icon_commands COMMAND ${VELDRA_rsvg_convert} -w ${size} -h ${size} -o ${VELDRA_ICON_DIR}/${size}.png
       ${VELDRA_ICON_SOURCE})
  if(size EQUAL 256)
    list(APPEND icon_pngs -r ${VELDRA_ICON_DIR}/${size}.png)
  else()
    list(APPEND icon_pngs ${VELDRA_ICON_DIR}/${size}.png)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${VELDRA_ICON_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELDRA_ICON_DIR}
  ${icon_commands}
  COMMAND ${VELDRA_icotool} -c -o ${VELDRA_ICON_FILE} ${icon_pngs}
  DEPENDS ${VELDRA_ICON_SOURCE}
  COMMENT "Drawing the program's icon from favicon.svg"
  VERBATIM)

enable_language(RC)
set(VELDRA_RC_FILE ${CMAKE_BINARY_DIR}/generated/veldra-ondivo.rc)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/veldra-ondivo.rc.in ${VELDRA_RC_FILE} @ONLY)
set_source_files_properties(${VELDRA_RC_FILE} PROPERTIES OBJECT_DEPENDS ${VELDRA_ICON_FILE})
target_sources(veldra-ondivo PRIVATE ${VELDRA_RC_FILE})
# A windowed program: Windows opens no console for it. It joins the console
# it was started from at start-up (platform::UseParentConsole).
set_target_properties(veldra-ondivo PROPERTIES WIN32_EXECUTABLE ON)

set(VELDRA_SETUP_FILE ${CMAKE_BINARY_DIR}/VELDRA-Ondivo-${VELDRA_VERSION}-installation.exe)
add_custom_command(
  OUTPUT ${VELDRA_SETUP_FILE}
  COMMAND ${VELDRA_makensis} -V2 -INPUTCHARSET UTF8
          -DVERSION=${VELDRA_VERSION}
          -DVERSION4=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0
          -DEXE_FILE=$<TARGET_FILE:veldra-ondivo> -DICON_FILE=${VELDRA_ICON_FILE} -DOUT_FILE=${VELDRA_SETUP_FILE}
          ${CMAKE_SOURCE_DIR}/packaging/windows/setup.nsi
  DEPENDS veldra-ondivo ${CMAKE_SOURCE_DIR}/packaging/windows/setup.nsi ${VELDRA_ICON_FILE}
  COMMENT "Building the setup program with NSIS"
  VERBATIM)
add_custom_target(veldra-setup ALL DEPENDS ${VELDRA_SETUP_FILE})
