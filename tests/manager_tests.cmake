# The archive manager: its window-free text rules natively and under Wine,
# and (Windows only) the GUI tests that drive Quasp.exe.
zs_test(manager_text_test SOURCES manager_text_test.cpp
        ${PROJECT_SOURCE_DIR}/manager/ManagerText.cpp)

if(WIN32 AND TARGET Quasp)
  zs_gui_test(quasp_list_test SOURCES gui/quasp_list_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_commandline_test SOURCES gui/quasp_commandline_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_expand_test SOURCES gui/quasp_expand_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_add_test SOURCES gui/quasp_add_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_settings_test SOURCES gui/quasp_settings_test.cpp DEPENDS Quasp)
endif()
