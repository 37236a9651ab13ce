# The suite installing itself: dist/ZentsuiteSetup.exe (made by
# scripts/build.sh from the installed deliverables) driven end to end under
# Wine, from the self-extractor through the installer, the installed archive
# manager and builder, to the uninstall.
if(WIN32)
  zs_gui_test(suite_install_test SOURCES gui/suite_install_test.cpp
              LIBS installer_gui_fixture installer_text)
endif()
