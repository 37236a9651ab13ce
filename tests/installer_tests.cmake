# The installer and its registry tool: text logic natively and under Wine.
zs_test(installer_text_test
  SOURCES installer_ini_test.cpp installer_text_test.cpp installer_batch_test.cpp
  LIBS installer_text)
zs_test(ztkreg_parse_test SOURCES ztkreg_parse_test.cpp LIBS ztkreg_parse installer_text)
