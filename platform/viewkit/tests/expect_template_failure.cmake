# Runs the template-table generator on fixture files and passes only when
# it fails with a message matching QN_EXPECT (the file and line it must
# name) and writes no table.
#   cmake -DGENERATOR=... -DFILES="a,b" -DOUTPUT=... -DQN_EXPECT=regex -P expect_template_failure.cmake
string(REPLACE "," ";" FILES "${FILES}")
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} "-DQN_TEMPLATE_FILES=${FILES}" "-DQN_TEMPLATE_OUTPUT=${OUTPUT}" -P ${GENERATOR}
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
