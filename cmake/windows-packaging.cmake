# What the Windows installer needs besides the program: its custom actions
# (a DLL the MSI carries, never installed) and a list of the inputs for
# scripts/windows-packages.py, which makes the MSI and the zip of them
# (scripts/package-windows.sh for a release; the install tests under Wine).

add_library(vantorel_msi_actions SHARED ${PROJECT_SOURCE_DIR}/packaging/msiactions.cpp)
# A plain name, and nothing to find beside it when Windows Installer loads
# it from a temporary file: the C++ run time is linked in.
set_target_properties(vantorel_msi_actions PROPERTIES PREFIX "" OUTPUT_NAME vantorel-msiactions)
target_link_options(vantorel_msi_actions PRIVATE -static)
# The program's own window class and product name, so the two cannot drift.
target_include_directories(vantorel_msi_actions PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vantorel_msi_actions PRIVATE vantorel_support msi shell32)

file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/windows-inputs.json CONTENT
"{
  \"version\": \"${PROJECT_VERSION}\",
  \"homepage\": \"${PROJECT_HOMEPAGE_URL}\",
  \"program\": \"$<TARGET_FILE:vantorel>\",
  \"actions\": \"$<TARGET_FILE:vantorel_msi_actions>\",
  \"icon\": \"${CMAKE_BINARY_DIR}/src/gui/win32/vantorel.ico\"
}
")
