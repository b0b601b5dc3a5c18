// Reading a replay's text: 200,000 lines, a few out of time order, through the replay reader,
// as a replay file is checked at load (and a pipe read as it plays). Reports the lines read per
// second, the heap allocations per line (the JSON parse of each line; a file then plays from its
// spool without any) and the bytes the reader holds, which stay the same however long the replay.
#include "bench/AllocationCounter.h"
#include "engine/input/ReplayFile.h"

#include <benchmark/benchmark.h>

#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace bl {
namespace {

constexpr std::size_t Lines = 200000;

/// Text read straight out of a string that outlives it, without a copy.
class TextView final : public std::istream {
public:
    explicit TextView(std::string_view text) : std::istream(nullptr), buffer_(text) { rdbuf(&buffer_); }

private:
    struct Buffer final : std::streambuf {
        explicit Buffer(std::string_view text) {
            char* begin = const_cast<char*>(text.data());
            setg(begin, begin, begin + text.size());
        }
    };
    Buffer buffer_;
};

std::string MakeReplay() {
    std::string text;
    for (std::size_t i = 0; i < Lines; ++i) {
        // Every eighth pair of lines swapped: a little out of time order, as recorded replays are.
        const std::size_t at = i % 16 == 0 ? i + 1 : i % 16 == 1 ? i - 1 : i;
        text += "{\"t\": " + std::to_string(static_cast<double>(at) / 72.0) +
                ", \"hand\": \"right\", \"position\": [0.2, 1.1, 0.3], \"rotation\": [10, 20, 0]}\n";
    }
    return text;
}

void BM_ReadReplay(benchmark::State& state) {
    const std::string text = MakeReplay();
    std::size_t held = 0;
    long long allocations = 0;
    for (auto _ : state) {
        ReplayReader reader(std::make_unique<TextView>(text));
        const long long before = bench::AllocationCount();
        std::size_t count = 0;
        while (const ScriptedInputEvent* event = reader.Next()) {
            benchmark::DoNotOptimize(event->time);
            reader.Pop();
            ++count;
        }
        allocations = bench::AllocationCount() - before;
        held = reader.HeldBytes();
        if (count != Lines || !reader.Error().empty())
            state.SkipWithError("the replay did not read whole");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(Lines));
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["allocations_per_line"] = static_cast<double>(allocations) / Lines;
}
BENCHMARK(BM_ReadReplay)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bl
