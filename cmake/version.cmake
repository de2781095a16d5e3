# The project's version (project() in CMakeLists.txt) is the one place a
# release number is written. This turns it into the forms the programs and
# packages show, and writes vantorel_version.h for the C++ code and the
# Windows resource file:
#   2.7.0            the Debian package, the MSI's ProductVersion, the zip's name
#   2.7.0.0          the Windows version record and manifest
#   "2.7 (build 027000)"  the About window and `vantorel --version`
# The build number is the version in six digits, MMmPPP (two for the major
# number, one for the minor, three for the patch), as 2.7.0 has always shown
# it; a version that does not fit is refused rather than shown wrongly.

if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "The project version must be MAJOR.MINOR.PATCH, not ${PROJECT_VERSION}")
endif()
if(PROJECT_VERSION_MAJOR GREATER 99 OR PROJECT_VERSION_MINOR GREATER 9
   OR PROJECT_VERSION_PATCH GREATER 999)
  message(FATAL_ERROR "${PROJECT_VERSION} has no six-digit build number (MMmPPP): the major "
                      "number goes up to 99, the minor up to 9, the patch up to 999")
endif()

math(EXPR vantorel_build_number
     "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 1000 + ${PROJECT_VERSION_PATCH}")
string(LENGTH "${vantorel_build_number}" vantorel_build_digits)
math(EXPR vantorel_pad "6 - ${vantorel_build_digits}")
string(REPEAT "0" ${vantorel_pad} vantorel_zeros)
set(VANTOREL_BUILD_NUMBER "${vantorel_zeros}${vantorel_build_number}")
set(VANTOREL_VERSION_QUAD "${PROJECT_VERSION}.0")
set(VANTOREL_VERSION_CAPTION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR} (build ${VANTOREL_BUILD_NUMBER})")

set(VANTOREL_VERSION_DIR ${PROJECT_BINARY_DIR}/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vantorel_version.h.in
               ${VANTOREL_VERSION_DIR}/vantorel_version.h @ONLY)
add_library(vantorel_version INTERFACE)
target_include_directories(vantorel_version INTERFACE ${VANTOREL_VERSION_DIR})
