// Encoding speed for a counter's typical mix: article numbers as EAN-13 (from text and from a
// spreadsheet float), short codes as EAN-8, and item codes as Code 128.
#include "core/barcode/barcode.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

const std::vector<orvanta::Value>& mixed_values()
{
    static const std::vector<orvanta::Value> values {
        "7290000000015", "729000000001", 7290011223344.0, "4006381333931", "9638507", "10122", "A12345B",
        "SKU-2024-000731", "1234567890123456",
        "חלב 3%", // refused: counts the cost of a failing value too
    };
    return values;
}

void BM_EncodeMix(benchmark::State& state)
{
    const auto& values = mixed_values();
    size_t i = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(orvanta::encode(values[i]));
        } catch (const orvanta::BarcodeError&) {
        }
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeMix);

void BM_EncodeEan13(benchmark::State& state)
{
    const orvanta::Value value("7290000000015");
    for (auto _ : state)
        benchmark::DoNotOptimize(orvanta::encode(value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeEan13);

void BM_EncodeCode128(benchmark::State& state)
{
    const orvanta::Value value("SKU-2024-000731");
    for (auto _ : state)
        benchmark::DoNotOptimize(orvanta::encode(value));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeCode128);

} // namespace
