# The installer and its registry tool: text logic natively and under Wine.
zs_test(installer_text_test
  SOURCES installer_ini_test.cpp installer_text_test.cpp installer_batch_test.cpp
  LIBS installer_text)
zs_test(ztkreg_parse_test SOURCES ztkreg_parse_test.cpp LIBS ztkreg_parse installer_text)
zs_test(installer_suite_test SOURCES installer_suite_test.cpp LIBS installer_text ztkreg_parse)

# Driven through the dialogs under Wine.
if(WIN32)
  add_library(installer_gui_fixture STATIC gui/installer_fixture.cpp)
  target_link_libraries(installer_gui_fixture PUBLIC guidriver ole32 uuid ${ZS_GTEST})
  target_compile_definitions(installer_gui_fixture PRIVATE
      ZS_SOURCE_DIR="${ZS_HOST_PREFIX}${PROJECT_SOURCE_DIR}"
      ZS_BUILD_DIR="${ZS_HOST_PREFIX}${CMAKE_BINARY_DIR}")
  zs_gui_test(installer_install_gui_test SOURCES gui/installer_install_test.cpp
              LIBS installer_gui_fixture installer_text DEPENDS setup ztkreg)
endif()
if(WIN32)
  add_executable(installer_slow_tool gui/installer_slow_tool.cpp)
  zs_gui_test(installer_failure_gui_test SOURCES gui/installer_failure_test.cpp
              LIBS installer_gui_fixture installer_text DEPENDS setup ztkreg installer_slow_tool)
  target_compile_definitions(installer_failure_gui_test PRIVATE
      SLOW_TOOL_EXE="${ZS_HOST_PREFIX}$<TARGET_FILE:installer_slow_tool>")
endif()

if(WIN32)
  zs_gui_test(installer_scripted_gui_test SOURCES gui/installer_scripted_test.cpp
              LIBS installer_gui_fixture installer_text DEPENDS setup ztkreg sfx_canary)
  target_compile_definitions(installer_scripted_gui_test PRIVATE
      SFX_CANARY_DLL="${ZS_HOST_PREFIX}$<TARGET_FILE:sfx_canary>")
  add_test(NAME installer_link_gui_test
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/installer_link.sh
                   ${CMAKE_BINARY_DIR}/screenshots $<TARGET_FILE:installer_scripted_gui_test>)
  set_tests_properties(installer_link_gui_test PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300 LABELS gui)
endif()

# The registry tool as a program, under Wine.
if(WIN32)
  zs_test(ztkreg_tool_test SOURCES ztkreg_tool_test.cpp)
  target_compile_definitions(ztkreg_tool_test PRIVATE
      ZTKREG_EXE="${ZS_HOST_PREFIX}$<TARGET_FILE:ztkreg>")
  add_dependencies(ztkreg_tool_test ztkreg)
endif()
