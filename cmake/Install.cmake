# `cmake --install` puts the engine and the toolkit where another project finds them with
# find_package(Blacklight): the headers below include/blacklight (included as
# "engine/core/World.h", as inside this tree), the static libraries, and a package config whose
# imported targets (Blacklight::engine, Blacklight::toolkit and the engine's folder libraries)
# bring their Debian dependencies along. The program, the game and the OpenXR host stay out: a
# project of its own builds on the engine, not on this game.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BLACKLIGHT_INSTALLED_LIBRARIES
    blacklight_core blacklight_physics blacklight_render blacklight_render_gl blacklight_assembly
    blacklight_ui blacklight_input blacklight_audio blacklight_animation blacklight_xr blacklight_device
    blacklight_engine blacklight_toolkit)
set(BLACKLIGHT_INCLUDE_DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/blacklight)

foreach(library IN LISTS BLACKLIGHT_INSTALLED_LIBRARIES)
  # Inside the tree the libraries include from the source root; installed, from the headers'
  # own folder.
  set_property(TARGET ${library} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
               "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>" "$<INSTALL_INTERFACE:${BLACKLIGHT_INCLUDE_DESTINATION}>")
  string(REPLACE "blacklight_" "" exported ${library})
  set_property(TARGET ${library} PROPERTY EXPORT_NAME ${exported})
endforeach()
# The headers use C++20 throughout.
target_compile_features(blacklight_core PUBLIC cxx_std_20)
# Code compiled against a sanitized build must be sanitized the same way (the libraries call
# into the sanitizers' runtime), so the installed targets carry the flags along.
if(BLACKLIGHT_SANITIZE)
  foreach(option -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(blacklight_core INTERFACE "$<INSTALL_INTERFACE:${option}>")
  endforeach()
  target_link_options(blacklight_core INTERFACE "$<INSTALL_INTERFACE:-fsanitize=address,undefined>")
endif()

install(TARGETS ${BLACKLIGHT_INSTALLED_LIBRARIES} EXPORT BlacklightTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${BLACKLIGHT_INCLUDE_DESTINATION})
foreach(folder engine toolkit)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${BLACKLIGHT_INCLUDE_DESTINATION}/${folder}
          FILES_MATCHING PATTERN "*.h" PATTERN "xrruntime" EXCLUDE)
endforeach()

set(BLACKLIGHT_CONFIG_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Blacklight)
install(EXPORT BlacklightTargets NAMESPACE Blacklight:: DESTINATION ${BLACKLIGHT_CONFIG_DESTINATION})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/BlacklightConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/BlacklightConfig.cmake
                              INSTALL_DESTINATION ${BLACKLIGHT_CONFIG_DESTINATION})
install(FILES ${PROJECT_BINARY_DIR}/BlacklightConfig.cmake DESTINATION ${BLACKLIGHT_CONFIG_DESTINATION})
