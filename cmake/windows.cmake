# The Windows configuration of the program, cross-built with mingw-w64 against
# the Qt that scripts/windows/build-qt.sh makes (see scripts/windows/build.sh).
# Included by the top CMakeLists.txt in place of the Linux configuration: the
# same three layers from the same sources, with the Windows bindings of
# src/platform/windows instead of the X11, Wayland, D-Bus and Linux ones, and
# without Qt Multimedia, Qt Svg and Qt D-Bus. What runs at build time (the
# sound cues, the icon) is built for the build machine by an external
# project of its own, cmake/windows-host-tools.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network)
qt_standard_project_setup()
set(CMAKE_AUTORCC ON)
# Resources are compiled by the build machine's rcc, which would pack them
# with zstd; the Windows Qt has no zstd to unpack them (zlib it has).
set(CMAKE_AUTORCC_OPTIONS --no-zstd)

configure_file(src/version.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/version.h @ONLY)

# The generators, built natively: a separate configuration without the
# cross toolchain, with Debian's own Qt for the SVG renderer.
include(ExternalProject)
set(VEKTA_HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools)
ExternalProject_Add(vekta_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/windows-host-tools
    BINARY_DIR ${VEKTA_HOST_TOOLS}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
    INSTALL_COMMAND ""
    # The tools' sources live outside the external project's folder: let
    # its own build decide what changed.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${VEKTA_HOST_TOOLS}/make_cues ${VEKTA_HOST_TOOLS}/make_ico
                     ${VEKTA_HOST_TOOLS}/rasterize_svg)
foreach(tool make_cues make_ico rasterize_svg)
    add_executable(vekta_host_${tool} IMPORTED)
    set_target_properties(vekta_host_${tool} PROPERTIES
        IMPORTED_LOCATION ${VEKTA_HOST_TOOLS}/${tool})
    add_dependencies(vekta_host_${tool} vekta_host_tools)
endforeach()

set(VEKTA_WARNINGS -Wall -Wextra)

# Layer 1: behaviour without a window system, not linked to Qt.
add_library(vekta_core STATIC)
target_include_directories(vekta_core PUBLIC src ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_options(vekta_core PRIVATE ${VEKTA_WARNINGS})

# Layer 3: every call into the operating system (src/platform/windows).
add_library(vekta_platform STATIC)
target_link_libraries(vekta_platform PUBLIC vekta_core)
target_compile_options(vekta_platform PRIVATE ${VEKTA_WARNINGS})

# Layer 2: the windows and the coordinator; not linked to the bindings.
add_library(vekta_ui STATIC)
target_link_libraries(vekta_ui PUBLIC vekta_core Qt6::Widgets)
target_compile_options(vekta_ui PRIVATE ${VEKTA_WARNINGS})

foreach(dir settings geometry reading clock watchers tray options standby about widgets app
            resources)
    add_subdirectory(src/${dir})
endforeach()
add_subdirectory(src/platform/windows)

# A GUI program: no console window opens beside the clock.
qt_add_executable(vekta-dezez WIN32 src/main.cpp)
target_link_libraries(vekta-dezez PRIVATE vekta_ui vekta_platform)
set_target_properties(vekta-dezez PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The three sound cues, written beside the executable where it looks for them.
set(VEKTA_CUE_FILES ${CMAKE_BINARY_DIR}/1.wav ${CMAKE_BINARY_DIR}/2.wav ${CMAKE_BINARY_DIR}/13.wav)
add_custom_command(
    OUTPUT ${VEKTA_CUE_FILES}
    COMMAND vekta_host_make_cues ${CMAKE_BINARY_DIR}
    DEPENDS vekta_host_tools
    COMMENT "Generating the sound cues 1.wav, 2.wav, 13.wav"
    VERBATIM)
add_custom_target(vekta_cues DEPENDS ${VEKTA_CUE_FILES})
add_dependencies(vekta-dezez vekta_cues)

# Icon, manifest and version record of the executable; the packages.
add_subdirectory(packaging/windows)

include(CTest)
if(BUILD_TESTING)
    add_subdirectory(tests/windows)
endif()
