# Runs a table generator on fixture files and passes only when it fails with
# a message matching QN_EXPECT (the file and line it must name) and writes no
# table. FILES_NAME and OUTPUT_NAME name the generator's input and
# output variables (QN_TEXT_FILES / QN_TEXT_OUTPUT, ...).
#   cmake -DGENERATOR=... -DFILES_NAME=... -DOUTPUT_NAME=... -DFILES="a,b"
#         -DOUTPUT=... -DQN_EXPECT=regex -P expect_table_refusal.cmake
string(REPLACE "," ";" FILES "${FILES}")
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} "-D${FILES_NAME}=${FILES}" "-D${OUTPUT_NAME}=${OUTPUT}" -P ${GENERATOR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the generator accepted ${FILES}")
endif()
if(NOT "${out}${err}" MATCHES "${QN_EXPECT}")
  message(FATAL_ERROR "the generator failed without naming '${QN_EXPECT}':\n${out}${err}")
endif()
if(EXISTS "${OUTPUT}")
  message(FATAL_ERROR "the generator wrote ${OUTPUT} although it failed")
endif()
