# Options of `cmake --graphviz`: the graph of the libraries only (no test,
# fuzz or benchmark programs, no test support, no outside libraries), as
# docs/architecture.dot holds it.
set(GRAPHVIZ_GRAPH_NAME "qn libraries")
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^testkit" "_test" "^agents_standin$" "^qn_interface_headers$")
