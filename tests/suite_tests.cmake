# The suite installing itself: dist/ZentsuiteSetup.exe (made by
# scripts/build.sh from the installed deliverables) driven end to end under
# Wine, from the self-extractor through the installer, the installed archive
# manager and builder, to the uninstall.
if(WIN32)
  zs_gui_test(suite_install_test SOURCES gui/suite_install_test.cpp
              LIBS installer_gui_fixture installer_text)
endif()

# What dist/ ships (scripts/build.sh fills it before the tests run): every
# program with the common manifest and the suite's version block.
if(WIN32)
  zs_test(dist_resources_test SOURCES dist_resources_test.cpp LIBS version)
endif()

# Two builds of the same sources, at another path and without the compiler
# cache, give the same deliverables, and none holds a path of the build.
if(WIN32)
  add_test(NAME reproducible_build
           COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-reproducible.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(reproducible_build PROPERTIES TIMEOUT 900 LABELS build)
endif()
