// Cost of reaching an option by key, as every handler and every server request does.
#include "forms/option_keys.h"
#include "forms/option_rows.h"

#include <benchmark/benchmark.h>

namespace {

const std::unique_ptr<TwwDataInspector> &table()
{
    static const std::unique_ptr<TwwDataInspector> t = vq::forms::makeInspectorOptions();
    return t;
}

void FindByTagString(benchmark::State &state)
{
    const QString key = QStringLiteral("picture server password  protection");  // late in the tree, other case
    for (auto _ : state)
        benchmark::DoNotOptimize(table()->FindItemByTagString(key));
}
BENCHMARK(FindByTagString)->Threads(1)->Threads(4);

void FindAndReadText(benchmark::State &state)
{
    for (auto _ : state) {
        const QString text = table()->FindItemByTagString(vq::keys::kJpegQuality)->EditText();
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(FindAndReadText)->Threads(1)->Threads(4);

void IsOptionOn(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(table()->FindItemByTagString(vq::keys::kEnableHttpServer)->IsOptionOn());
}
BENCHMARK(IsOptionOn);

void BuildMainTable(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vq::forms::makeInspectorOptions());
}
BENCHMARK(BuildMainTable);

} // namespace

BENCHMARK_MAIN();
