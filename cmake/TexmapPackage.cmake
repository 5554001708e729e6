# The Debian package (make package, CPack's DEB generator). Both programs, the
# desktop entry and the icon are installed where their targets are made (ui/,
# tools/); this file adds what a Debian system expects beside them: the
# AppStream metainfo, a manual page for each program, the copyright file and
# the changelog, and describes the package. Every destination comes from
# GNUInstallDirs, so `cmake --install` lays out the same tree.

# The project has no public home yet, so both defaults lie in the reserved
# example domain, which never resolves; set them when it has one.
set(TEXMAP_PACKAGE_MAINTAINER "texmap maintainers <maintainers@texmap.example>" CACHE STRING
    "Maintainer of the Debian package, as 'Name <address>'; also signs its changelog")
set(TEXMAP_SCREENSHOT_URL "https://texmap.example/screenshot.png" CACHE STRING
    "Public web address of docs/screenshot.png, for the AppStream metainfo (which takes no local file)")

set(texmap_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(texmap_packaging_build ${PROJECT_BINARY_DIR}/packaging)

# The changelog's newest entry names the version being packaged: a new
# project() version needs a new entry at the top of packaging/changelog.in.
file(STRINGS ${texmap_packaging_source}/changelog.in texmap_changelog_top LIMIT_COUNT 1)
if(NOT texmap_changelog_top MATCHES "^texmap \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in must begin with an entry for texmap ${PROJECT_VERSION}, "
                      "the version in project(); it begins with '${texmap_changelog_top}'")
endif()

configure_file(${texmap_packaging_source}/texmap.metainfo.xml.in
               ${texmap_packaging_build}/texmap.metainfo.xml @ONLY)
configure_file(${texmap_packaging_source}/changelog.in ${texmap_packaging_build}/changelog @ONLY)

# texmap-render's manual page is made from its own --help and --version, so
# the two never disagree; the window has no options, and its page is written
# by hand.
find_program(TEXMAP_HELP2MAN help2man REQUIRED)
add_custom_command(
  OUTPUT ${texmap_packaging_build}/texmap-render.1
  COMMAND ${TEXMAP_HELP2MAN} --no-info --section=1
          "--name=draw a textured polygon in perspective without a window"
          --output=${texmap_packaging_build}/texmap-render.1 $<TARGET_FILE:texmap-render>
  DEPENDS texmap-render
  VERBATIM)

# Debian wants manual pages and the changelog compressed at the highest
# level, and without the time stamp (-n) so that two builds give the same bytes.
set(texmap_gzipped)
foreach(source ${texmap_packaging_build}/changelog ${texmap_packaging_build}/texmap-render.1
               ${texmap_packaging_source}/texmap.1)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${texmap_packaging_build}/${name}.gz
    COMMAND gzip -9 -n -c ${source} > ${texmap_packaging_build}/${name}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND texmap_gzipped ${texmap_packaging_build}/${name}.gz)
endforeach()
add_custom_target(texmap_packaging_files ALL DEPENDS ${texmap_gzipped})

install(FILES ${texmap_packaging_build}/texmap.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${texmap_packaging_build}/texmap.1.gz ${texmap_packaging_build}/texmap-render.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${texmap_packaging_source}/copyright ${texmap_packaging_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# qt_standard_project_setup() gives every program an install RUNPATH of
# $ORIGIN:$ORIGIN/../lib, for a tree that carries its own shared libraries.
# This one carries none (the project's libraries are static, the rest are the
# system's, found where the dynamic linker looks anyway), and Debian wants no
# search path in a packaged program (tests/package checks there is none).
set_target_properties(texmap texmap-render PROPERTIES INSTALL_RPATH "")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME texmap)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TEXMAP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
interactive demonstration of texture mapping
texmap draws one four-cornered polygon in perspective, covered with a texture
repeated 1 to 8 times, either affine, where straight lines of the texture
bend, or perspective-correct, where the texture lies flat on the polygon. In
its window you type the corners, set the repeat, choose the mode and redraw.

The renderer is exact: every value it stores is a 32-bit float rounded as its
formula defines, so the picture is the same, bit for bit, on every platform.
texmap-render draws it without a window, for scripts and tests.]])
# The libraries the programs link, with their versions, as dpkg-shlibdeps
# finds them (Qt's platform and picture plugins come with libqt6gui6); and
# the face the window's layout is measured with, which the window asks for
# by name (ui/window_style.cpp): without it the captions are drawn smaller.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation2)
set(CPACK_STRIP_FILES ON)
# Directories as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
