# The archive manager: its window-free text rules natively and under Wine,
# and (Windows only) the GUI tests that drive Quasp.exe.
zs_test(manager_text_test SOURCES manager_text_test.cpp
        ${PROJECT_SOURCE_DIR}/manager/ManagerText.cpp LIBS common)
zs_test(manager_caption_test SOURCES manager_caption_test.cpp
        ${PROJECT_SOURCE_DIR}/manager/CaptionFolder.cpp ${PROJECT_SOURCE_DIR}/manager/ManagerText.cpp
        LIBS common)

if(WIN32 AND TARGET Quasp)
  zs_gui_test(quasp_list_test SOURCES gui/quasp_list_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_commandline_test SOURCES gui/quasp_commandline_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_expand_test SOURCES gui/quasp_expand_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_add_test SOURCES gui/quasp_add_test.cpp DEPENDS Quasp)
  zs_gui_test(quasp_settings_test SOURCES gui/quasp_settings_test.cpp DEPENDS Quasp)
  # Dragging in and out: stand-ins for the shell's folder windows and for its
  # window list (an in-process server the test registers in its prefix).
  add_executable(folder_window_fixture WIN32 gui/folder_window_fixture.cpp)
  target_link_libraries(folder_window_fixture PRIVATE comctl32)
  add_library(fake_shell_windows SHARED gui/fake_shell_windows.cpp)
  target_link_libraries(fake_shell_windows PRIVATE shell32 ole32)
  set_target_properties(fake_shell_windows PROPERTIES PREFIX "")
  target_link_options(fake_shell_windows PRIVATE -Wl,--kill-at)
  zs_gui_test(quasp_dragdrop_test SOURCES gui/quasp_dragdrop_test.cpp
              DEPENDS Quasp folder_window_fixture fake_shell_windows)
endif()
