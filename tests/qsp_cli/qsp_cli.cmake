# End-to-end tests of the qsp tool. Natively: one test per case script, its
# output and exit status compared with the files beside it, and the Debian
# package built, unpacked and run. Under Wine: a
# round trip of qsp.exe, and the same archive from the native and the
# Windows tool.
set(ZS_QSP_CLI_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT WIN32)
  foreach(case help usage stream stream_damaged roundtrip pattern overwrite delete damaged relative
          append progress ask add_killed add_refused names conventions stdio json exitcodes
          same_file control_names threads)
    add_test(NAME qsp_cli.${case}
             COMMAND bash ${ZS_QSP_CLI_DIR}/run-case.sh $<TARGET_FILE:qsp> ${ZS_QSP_CLI_DIR} ${case})
  endforeach()
  add_test(NAME qsp_cli.package COMMAND bash ${ZS_QSP_CLI_DIR}/package.bash ${CMAKE_BINARY_DIR})
else()
  # The Windows tree is configured after the native one; its qsp is found
  # relative to the sources unless given.
  set(ZS_NATIVE_QSP "${PROJECT_SOURCE_DIR}/build/native/qsp" CACHE FILEPATH
      "native qsp for comparing archives made on both platforms")
  add_test(NAME qsp_wine.roundtrip
           COMMAND bash ${ZS_QSP_CLI_DIR}/wine-roundtrip.bash $<TARGET_FILE:qsp>)
  add_test(NAME qsp_wine.same_archive
           COMMAND bash ${ZS_QSP_CLI_DIR}/same-archive.bash ${ZS_NATIVE_QSP} $<TARGET_FILE:qsp>)
  set_tests_properties(qsp_wine.same_archive PROPERTIES SKIP_RETURN_CODE 77)
endif()
