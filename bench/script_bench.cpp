// The ActionScript compiler on a generated script of 20,000 lines: functions,
// loops, objects and calls in the proportions of hand-written frame scripts.
// Reports lines per second.
#include <benchmark/benchmark.h>

#include <string>

#include <marblewick/swf/script/script_compiler.h>

namespace {

// Each round appends one function and a call to it, numbered by i so that the names differ: 20,000
// lines give step0 to step1999. The length rounds up to a multiple of ten, so asking for 25 lines
// gives 30.
std::string GeneratedScript(int lines) {
    std::string source;
    int written = 0;
    for (int i = 0; written < lines; ++i) {
        const std::string n = std::to_string(i);
        source += "function step" + n + "(a, b) {\n"
                  "    var total = 0;\n"
                  "    for (var k = 0; k < a; k++) {\n"
                  "        if (k % 3 == 0) total += k * b; else total -= b;\n"
                  "    }\n"
                  "    var point = {x: a, y: b, name: \"p" + n + "\"};\n"
                  "    point.x += total;\n"
                  "    return point.x > 10 ? point.name + \":\" + total : \"small\";\n"
                  "}\n"
                  "trace(step" + n + "(" + std::to_string(i % 7) + ", 3));\n";
        // Must equal the number of line ends in the block above, or the lines asked for and the
        // lines compiled drift apart.
        written += 10;
    }
    return source;
}

void CompileScript(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    // Built before the timed loop, so generating the text does not count as compiling.
    const std::string source = GeneratedScript(lines);
    for (auto _ : state) {
        marblewick::TSWFActionList actions = marblewick::CompileActionScript(source, 8, "generated.as");
        benchmark::DoNotOptimize(actions.data());
    }
    // The total over the iterations; kIsRate divides it by the elapsed time, so 50 iterations in 2
    // seconds report 500,000 lines/s.
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(CompileScript)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
