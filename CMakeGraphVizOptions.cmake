# `cmake --graphviz=targets.dot build` draws the program's own targets: the libraries, one per
# source folder, and the executable; tests, benchmarks, fuzz targets and outside libraries are left out.
set(GRAPHVIZ_GRAPH_NAME "larkspan")
set(GRAPHVIZ_EXTERNAL_LIBS OFF)
set(GRAPHVIZ_GENERATE_PER_TARGET OFF)
set(GRAPHVIZ_GENERATE_DEPENDERS OFF)
set(GRAPHVIZ_IGNORE_TARGETS ".*_tests$" "^bench_" "^replay_" "^fuzz_" "^larkspan_fuzz_" "^larkspan_qt_test_main$")
