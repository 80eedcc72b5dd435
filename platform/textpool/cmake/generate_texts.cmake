# Generates the compiled-in table of resource texts from the libraries'
# texts.tsv files. Run as a script:
#
#   cmake -DQN_TEXT_FILES="a/texts.tsv;b/texts.tsv" -DQN_TEXT_OUTPUT=table.cpp
#         [-DQN_TEXT_NAMESPACE=ns] -P generate_texts.cmake
#
# Input lines: a decimal number (1 to 65535), one TAB, the text. Empty lines
# and lines starting with "#" are ignored. In the text, the escapes \n, \r, \t
# and \\ stand for line feed, carriage return, tab and backslash; any other
# backslash sequence is an error. A number that appears twice (in one file or
# in two) or a malformed line fails the script with the file and line named,
# so that the build stops before a text silently replaces another.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED QN_TEXT_NAMESPACE)
  set(QN_TEXT_NAMESPACE qn_textpool)
endif()
if(NOT DEFINED QN_TEXT_OUTPUT)
  message(FATAL_ERROR "generate_texts.cmake: QN_TEXT_OUTPUT is not set")
endif()

# The texts are read as marked lines (qn_table_script.cmake) and unmarked
# when the C++ literal is written.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/qn_table_script.cmake)

set(errors "")
set(keys "")
foreach(file IN LISTS QN_TEXT_FILES)
  qn_table_read_lines("${file}" lines errors)
  set(line_no 0)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)\t(.*)$")
      string(APPEND errors "${file}:${line_no}: malformed line (expected: number, TAB, text)\n")
      continue()
    endif()
    set(number_text "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    string(LENGTH "${number_text}" number_len)
    if(number_len GREATER 5)
      string(APPEND errors "${file}:${line_no}: number ${number_text} out of range (1 to 65535)\n")
      continue()
    endif()
    math(EXPR number "${number_text}")
    if(number LESS 1 OR number GREATER 65535)
      string(APPEND errors "${file}:${line_no}: number ${number_text} out of range (1 to 65535)\n")
      continue()
    endif()
    if(text MATCHES "\r")
      string(APPEND errors "${file}:${line_no}: carriage return inside a text (write \\r)\n")
      continue()
    endif()
    # Every backslash must start one of the known escapes.
    string(REPLACE "${slash_mark}${slash_mark}" "" unescaped "${text}")
    string(REGEX REPLACE "${slash_mark}[nrt]" "" unescaped "${unescaped}")
    if(unescaped MATCHES "${slash_mark}")
      string(APPEND errors "${file}:${line_no}: unknown escape in text (use \\n, \\r, \\t or \\\\)\n")
      continue()
    endif()
    if(DEFINED seen_${number})
      string(APPEND errors
        "${file}:${line_no}: number ${number} appears twice (first at ${seen_${number}})\n")
      continue()
    endif()
    set(seen_${number} "${file}:${line_no}")
    set(text_${number} "${text}")
    qn_table_sort_key(${number} key)
    list(APPEND keys "${key}")
  endforeach()
endforeach()

qn_table_refuse("${errors}" "resource texts")

list(SORT keys)
set(body "")
set(count 0)
foreach(key IN LISTS keys)
  math(EXPR number "${key}")
  set(text "${text_${number}}")
  # C++ literal: quotes and a literal tab escaped; the file's own escapes
  # (\n, \r, \t, \\) are already C++ escapes.
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  qn_table_unmark(text)
  string(APPEND body "    {${number}, \"${text}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  # An empty table still needs one element; the count below excludes it.
  set(body "    {0, \"\"},\n")
endif()

qn_table_banner(generate_texts.cmake "${QN_TEXT_FILES}" out)
string(APPEND out "#include \"text_table.h\"\n\nnamespace ${QN_TEXT_NAMESPACE} {\n\n")
string(APPEND out "using qn_textpool::QNTextEntry${semi_mark}\n\n")
string(APPEND out "extern const QNTextEntry kTextTable[] = {\n${body}}${semi_mark}\n\n")
string(APPEND out "extern const int kTextCount = ${count}${semi_mark}\n\n}  // namespace ${QN_TEXT_NAMESPACE}\n")
string(REPLACE "${semi_mark}" ";" out "${out}")
qn_table_write("${QN_TEXT_OUTPUT}" "${out}")
