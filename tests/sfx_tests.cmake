# Self-extractor tests: the layout and the stub's extraction (native and
# under Wine), and on Windows the programs themselves driven through their
# dialogs, their images' sizes and imports, and a signed self-extractor.
zs_test(sfx_layout_test SOURCES sfx_layout_test.cpp LIBS archive_format common)
zs_test(sfx_extract_test SOURCES sfx_extract_test.cpp LIBS sfx_extract common)

if(WIN32)
  # Stands in for an extracted installer: records its command line and folder.
  add_executable(sfx_record_fixture gui/fixtures/sfx_record.cpp)
  target_link_options(sfx_record_fixture PRIVATE -mwindows -s)
  # Planted beside the programs under system libraries' names.
  add_library(sfx_canary SHARED gui/fixtures/sfx_canary.c)
  set_target_properties(sfx_canary PROPERTIES PREFIX "")
  target_link_options(sfx_canary PRIVATE -nostartfiles -Wl,--entry,_CanaryMain@12 -s)

  zs_gui_test(sfx_gui_test SOURCES gui/sfx_gui_test.cpp
              DEPENDS Kiln Hatch sfx_record_fixture sfx_canary setup ztkreg)
  target_compile_definitions(sfx_gui_test PRIVATE
      SFX_RECORD_EXE="${ZS_HOST_PREFIX}$<TARGET_FILE:sfx_record_fixture>"
      SFX_CANARY_DLL="${ZS_HOST_PREFIX}$<TARGET_FILE:sfx_canary>")
  if(TARGET qsp)
    target_compile_definitions(sfx_gui_test PRIVATE SFX_QSP_EXE="${ZS_HOST_PREFIX}$<TARGET_FILE:qsp>")
    add_dependencies(sfx_gui_test qsp)
  endif()

  find_program(ZS_OBJDUMP NAMES i686-w64-mingw32-objdump objdump)
  add_test(NAME sfx_images
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/sfx_images.sh ${ZS_OBJDUMP}
                   ${ZS_HATCH_EXE} ${CMAKE_BINARY_DIR}/builder/Kiln.exe)

  add_test(NAME sfx_signed_gui_test
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui/sfx_signed.sh
                   ${CMAKE_BINARY_DIR}/screenshots ${ZS_HATCH_EXE} $<TARGET_FILE:sfx_gui_test>)
  set_tests_properties(sfx_signed_gui_test PROPERTIES RESOURCE_LOCK desktop TIMEOUT 300 LABELS gui)
endif()

# qsp sfx with a stand-in stub: exact bytes, options, failures.
if(NOT WIN32)
  add_test(NAME sfx_cli COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sfx_cli.sh $<TARGET_FILE:qsp>)
endif()

# The build's budget check itself: an image over its budget is refused.
if(WIN32)
  add_test(NAME sfx_budget_refused
           COMMAND ${CMAKE_COMMAND} -DIMAGE=$<TARGET_FILE:HatchImage> -DSIZE=4096
                   -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/sfx_over_budget.exe
                   -P ${PROJECT_SOURCE_DIR}/stub/PadImage.cmake)
  set_tests_properties(sfx_budget_refused PROPERTIES
      PASS_REGULAR_EXPRESSION "over[ \n]+its[ \n]+budget[ \n]+of[ \n]+4096[ \n]+bytes")

  # The stub links no encoder: every library it links, followed through
  # their dependencies, is checked against the encoder's symbols.
  function(zs_link_closure target out)
    set(seen ${${out}})
    get_target_property(deps ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS deps interface)
      if(TARGET ${dep} AND NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        set(${out} ${seen})
        zs_link_closure(${dep} ${out})
        set(seen ${${out}})
      endif()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
  endfunction()
  set(stubLibs)
  zs_link_closure(HatchImage stubLibs)
  set(stubLibFiles)
  foreach(lib IN LISTS stubLibs)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND stubLibFiles $<TARGET_FILE:${lib}>)
    endif()
  endforeach()
  find_program(ZS_NM NAMES i686-w64-mingw32-nm nm)
  add_test(NAME sfx_stub_no_encoder
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sfx_no_encoder.sh ${ZS_NM}
                   $<TARGET_FILE:codec> ${stubLibFiles})
endif()
