# Tests of the control models and the template table (included from this
# folder's CMakeLists.txt). The table tests read a table generated from
# their own fixtures, so they do not depend on which libraries are built.
set(viewkit_fixture_templates ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/templates_ok.tsv)
set(viewkit_fixture_table ${CMAKE_CURRENT_BINARY_DIR}/generated/fixture_template_table.cpp)
add_custom_command(
  OUTPUT ${viewkit_fixture_table}
  COMMAND ${CMAKE_COMMAND} "-DQN_TEMPLATE_FILES=${viewkit_fixture_templates}"
          -DQN_TEMPLATE_OUTPUT=${viewkit_fixture_table} -DQN_TEMPLATE_NAMESPACE=qn_viewkit_fixture
          -P ${viewkit_template_generator}
  DEPENDS ${viewkit_template_generator} ${qn_table_script} ${viewkit_fixture_templates}
  VERBATIM)
qn_test(viewkit_model_tests
  SOURCES controls_test.cpp popup_menu_test.cpp tab_control_test.cpp templates_test.cpp tree_control_test.cpp
          ${viewkit_fixture_table}
  LINK viewkit)
target_include_directories(viewkit_model_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../src)
# The templates files the built libraries declare, "|"-separated, so the
# test can read them back against the built table.
target_compile_definitions(viewkit_model_tests PRIVATE
  "QN_TEMPLATE_FILES_DECLARED=\"$<JOIN:$<TARGET_PROPERTY:viewkit,QN_TEMPLATE_FILES>,|>\"")

# The generator must refuse these fixtures and name the offending line.
set(template_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)
set(template_generator_cases
  "duplicate_template|${template_fixtures}/templates_first.tsv,${template_fixtures}/templates_second.tsv|templates_second.tsv:2: template 500 is already defined in another file \\(first at [^)]*templates_first.tsv:2\\)"
  "duplicate_control|${template_fixtures}/templates_duplicate_control.tsv|templates_duplicate_control.tsv:4: control id 3 appears twice in template 600 \\(first at [^)]*templates_duplicate_control.tsv:2\\)"
  "duplicate_dialog_line|${template_fixtures}/templates_two_dialogs.tsv|templates_two_dialogs.tsv:3: control id 0 appears twice in template 610"
  "no_dialog_line|${template_fixtures}/templates_no_dialog.tsv|templates_no_dialog.tsv:1: template 620 has no dialog line"
  "field_count|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:2: malformed line \\(expected 10 TAB-separated fields, found 9\\)"
  "kind|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:3: unknown kind 'slider'"
  "custom_without_class|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:4: custom kind needs a class name"
  "span|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:5: row span '0' is out of range"
  "cell|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:6: column 'x' is not a number"
  "unquoted_text|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:7: text must be '-', a text number or a literal in double quotes"
  "escape|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:8: unknown escape in text"
  "flag|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:9: unknown flag 'bold'"
  "dialog_kind|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:10: control id 0 is the dialog line"
  "id_range|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:11: control id '70000' is out of range"
  "template_number|${template_fixtures}/templates_bad_lines.tsv|templates_bad_lines.tsv:12: template number '0' is out of range"
  "missing_file|${template_fixtures}/no_such_templates.tsv|no_such_templates.tsv: file not found")
qn_table_refusal_tests(viewkit_template_generator GENERATOR ${viewkit_template_generator}
  FILES_NAME QN_TEMPLATE_FILES OUTPUT_NAME QN_TEMPLATE_OUTPUT CASES ${template_generator_cases})
