# Helpers that give every library, test, fuzz target and benchmark the same shape.
#
#   qn_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...] [TEXTS <file>]
#              [TEMPLATES <file>])
#     A SHARED library whose public headers live in <folder>/include/<name>/
#     and are included as "<name>/<header>.h". TEXTS names the library's
#     resource texts (its texts.tsv), compiled into textpool's table;
#     TEMPLATES its dialog templates (its templates.tsv,
#     docs/templates-format.md), compiled into viewkit's table.
#   qn_require(<library> <target>...)
#     Stops the configuration with the missing layer named when a restricted
#     build leaves out a layer the library needs.
#   qn_test(<name> SOURCES ... [LINK ...] [ENV NAME=VALUE] [LABELS ...])
#     A GoogleTest program run by ctest, one ctest case per test. QN_TEST_SOURCE_DIR,
#     QN_LIBRARY_DIR and QN_BINARY_DIR are set in its environment.
#   qn_fuzz(<name> SOURCES ... [LINK ...] [RUNS n] [CORPUS dir] [DICT file])
#     A libFuzzer target (only with QN_FUZZ and clang) and a short smoke run,
#     started from a build-tree copy of the seed folder when CORPUS is given,
#     with the keyword dictionary DICT when given. .ci/fuzz runs the targets
#     for longer, reading the same seeds and dictionaries.
#   With QN_FUZZ, every library and testkit is compiled with the fuzzer's
#   coverage instrumentation (qn_fuzz_instrument), so that libFuzzer sees the
#   edges of the code under test and not only those of the harness.
#   qn_bench(<name> SOURCES ... [LINK ...])
#     A Google Benchmark program, run by hand, never by ctest.
#   qn_table_refusal_tests(<prefix> GENERATOR <script> FILES_NAME <var>
#                          OUTPUT_NAME <var> CASES "<name>|<files>|<regex>"...)
#     One ctest case per CASES entry, passing only when the table generator
#     refuses the ","-separated fixture files with a message matching the
#     regex (cmake/expect_table_refusal.cmake).

function(qn_library name)
  cmake_parse_arguments(ARG "" "TEXTS;TEMPLATES" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qn_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} SHARED ${ARG_SOURCES})
  if(ARG_TEXTS)
    cmake_path(ABSOLUTE_PATH ARG_TEXTS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               OUTPUT_VARIABLE texts_file)
    if(NOT EXISTS ${texts_file})
      message(FATAL_ERROR "qn_library(${name}): TEXTS file ${texts_file} not found")
    endif()
    set_property(GLOBAL APPEND PROPERTY QN_TEXT_FILES ${texts_file})
  endif()
  if(ARG_TEMPLATES)
    cmake_path(ABSOLUTE_PATH ARG_TEMPLATES BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               OUTPUT_VARIABLE templates_file)
    if(NOT EXISTS ${templates_file})
      message(FATAL_ERROR "qn_library(${name}): TEMPLATES file ${templates_file} not found")
    endif()
    set_property(GLOBAL APPEND PROPERTY QN_TEMPLATE_FILES ${templates_file})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET default)
  qn_fuzz_instrument(${name})
endfunction()

# qn_fuzz_instrument(<target>): with QN_FUZZ, compiles the target with the
# coverage instrumentation libFuzzer reads, without linking libFuzzer itself
# (its main belongs to the harness). Without it the fuzzer would see only the
# harness's own few hundred edges. Linking with the same flag gives programs
# that are not fuzzers, such as the tests, the coverage callbacks from the
# sanitizer runtime.
function(qn_fuzz_instrument target)
  if(QN_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${target} PUBLIC -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# qn_require(<library> <target>...): fails the configuration, naming the
# component to add, when a library needs a layer that a restricted build
# (QN_COMPONENTS) left out.
function(qn_require library)
  foreach(needed IN LISTS ARGN)
    if(NOT TARGET ${needed})
      set(folder ${needed})
      foreach(component IN LISTS QN_ALL_COMPONENTS)
        if(component MATCHES "(^|/)${needed}$")
          set(folder ${component})
        endif()
      endforeach()
      message(FATAL_ERROR "${library} needs ${needed}: add ${folder} to QN_COMPONENTS")
    endif()
  endforeach()
endfunction()

function(qn_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_env.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  # The fixture and library folders are compiled in (test_env.cpp sets them
  # as environment variables), so a test binary run by hand finds them too.
  target_compile_definitions(${name} PRIVATE
    QN_TEST_SOURCE_DIR_VALUE="${CMAKE_CURRENT_SOURCE_DIR}"
    QN_LIBRARY_DIR_VALUE="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
    QN_BINARY_DIR_VALUE="${CMAKE_BINARY_DIR}")
  set(props "")
  if(ARG_ENV)
    # One variable only: gtest_discover_tests flattens list-valued properties.
    list(LENGTH ARG_ENV n)
    if(n GREATER 1)
      message(FATAL_ERROR "qn_test(${name}): ENV takes one NAME=VALUE")
    endif()
    list(APPEND props ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

function(qn_fuzz name)
  cmake_parse_arguments(ARG "" "RUNS;CORPUS;DICT" "SOURCES;LINK" ${ARGN})
  if(NOT QN_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QN_FUZZ needs clang")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  foreach(input IN ITEMS CORPUS DICT)
    if(ARG_${input})
      cmake_path(ABSOLUTE_PATH ARG_${input} BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
      if(NOT EXISTS ${ARG_${input}})
        message(FATAL_ERROR "qn_fuzz(${name}): ${input} ${ARG_${input}} not found")
      endif()
    endif()
  endforeach()
  # libFuzzer writes what it finds into its first corpus folder, so the
  # seeds are copied into the build tree and the source tree stays as it is.
  set(corpus "")
  if(ARG_CORPUS)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(REMOVE_RECURSE ${corpus})
    file(COPY ${ARG_CORPUS}/ DESTINATION ${corpus})
  endif()
  set(dict "")
  if(ARG_DICT)
    set(dict -dict=${ARG_DICT})
  endif()
  # The smoke run is bounded by a run count, so that CI time stays predictable.
  add_test(NAME ${name}.smoke
           COMMAND ${name} -runs=${ARG_RUNS} -max_total_time=20 -rss_limit_mb=2048 ${dict} ${corpus})
  set_tests_properties(${name}.smoke PROPERTIES LABELS fuzz)
  # The list of targets for .ci/fuzz: name, program, seed folder, dictionary.
  set(manifest ${CMAKE_BINARY_DIR}/fuzz_targets.tsv)
  get_property(started GLOBAL PROPERTY QN_FUZZ_MANIFEST_STARTED)
  if(NOT started)
    file(WRITE ${manifest} "")
    set_property(GLOBAL PROPERTY QN_FUZZ_MANIFEST_STARTED TRUE)
  endif()
  file(APPEND ${manifest}
       "${name}\t${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}\t${ARG_CORPUS}\t${ARG_DICT}\n")
endfunction()

function(qn_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(NOT QN_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark Threads::Threads)
endfunction()

# qn_add_checks(): adds the library's tests/, fuzz/ and bench/ folders, those
# that exist; called at the end of each library's CMakeLists.txt.
macro(qn_add_checks)
  foreach(qn_check_dir tests fuzz bench)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${qn_check_dir}/CMakeLists.txt)
      add_subdirectory(${qn_check_dir})
    endif()
  endforeach()
endmacro()

# qn_finish_texts(<component folder>...): called once every component is
# added. Hands the declared texts files to textpool, whose table is generated
# from them, and refuses a component folder holding a texts.tsv that its
# library does not declare (its texts would be missing from the table).
function(qn_finish_texts)
  qn_finish_templates(${ARGN})
  get_property(text_files GLOBAL PROPERTY QN_TEXT_FILES)
  list(SORT text_files)
  foreach(component IN LISTS ARGN)
    set(candidate ${CMAKE_SOURCE_DIR}/${component}/texts.tsv)
    if(EXISTS ${candidate} AND NOT candidate IN_LIST text_files)
      message(FATAL_ERROR "${candidate} is not declared: add TEXTS texts.tsv to its qn_library()")
    endif()
  endforeach()
  if(NOT TARGET textpool)
    if(text_files)
      message(FATAL_ERROR "libraries declare resource texts but platform/textpool is not built")
    endif()
    return()
  endif()
  set_property(TARGET textpool PROPERTY QN_TEXT_FILES ${text_files})
endfunction()

# qn_finish_templates(<component folder>...): the same for dialog templates
# (qn_finish_texts calls it first): hands the declared templates.tsv files to
# viewkit, whose table is generated from them, and refuses an undeclared one.
function(qn_finish_templates)
  get_property(template_files GLOBAL PROPERTY QN_TEMPLATE_FILES)
  list(SORT template_files)
  foreach(component IN LISTS ARGN)
    set(candidate ${CMAKE_SOURCE_DIR}/${component}/templates.tsv)
    if(EXISTS ${candidate} AND NOT candidate IN_LIST template_files)
      message(FATAL_ERROR "${candidate} is not declared: add TEMPLATES templates.tsv to its qn_library()")
    endif()
  endforeach()
  if(NOT TARGET viewkit)
    if(template_files)
      message(FATAL_ERROR "libraries declare dialog templates but platform/viewkit is not built")
    endif()
    return()
  endif()
  set_property(TARGET viewkit PROPERTY QN_TEMPLATE_FILES ${template_files})
endfunction()

# The table generators' shared steps: custom commands that run a generator
# depend on it too.
set(qn_table_script ${CMAKE_CURRENT_LIST_DIR}/qn_table_script.cmake)
set(qn_table_refusal_script ${CMAKE_CURRENT_LIST_DIR}/expect_table_refusal.cmake)

function(qn_table_refusal_tests prefix)
  cmake_parse_arguments(ARG "" "GENERATOR;FILES_NAME;OUTPUT_NAME" "CASES" ${ARGN})
  foreach(case IN LISTS ARG_CASES)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 files)
    list(GET parts 2 expect)
    add_test(NAME ${prefix}.${name}
      COMMAND ${CMAKE_COMMAND} -DGENERATOR=${ARG_GENERATOR} -DFILES_NAME=${ARG_FILES_NAME}
              -DOUTPUT_NAME=${ARG_OUTPUT_NAME} "-DFILES=${files}"
              -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/refused/${name}.cpp "-DQN_EXPECT=${expect}"
              -P ${qn_table_refusal_script})
  endforeach()
endfunction()
