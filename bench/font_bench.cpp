// Adding characters to a font and importing glyph outlines at scale.
#include <benchmark/benchmark.h>

#include <random>

#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_movie.h>

namespace marblewick {
namespace {

// Both benchmarks take their characters from this one range, 0x4E00 up to 0x4E00 + 19999 = 0x9C1F;
// the sum has to keep fitting in 16 bits if the count grows.
constexpr int kDistinct = 20000;

// One million characters over 20,000 distinct CJK glyphs, in random order.
std::u16string MillionCharacters() {
    // The fixed seed gives the same text on each run, so timings can be compared.
    std::mt19937 random(1);
    std::u16string text(1000000, u' ');
    for (auto& unit : text) unit = static_cast<char16_t>(0x4E00 + random() % kDistinct);
    return text;
}

void BM_AddCharMillionOverTwentyThousand(benchmark::State& state) {
    const std::u16string text = MillionCharacters();
    for (auto _ : state) {
        // A new movie in each iteration starts with a new font; in a reused one, later rounds
        // would find the characters already added.
        TFlashMovie movie(0, 0, 100, 100, 12.0f);
        TFlashFont* font = movie.AddFont();
        font->AddWideText(text);
        benchmark::DoNotOptimize(font->CharCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AddCharMillionOverTwentyThousand)->Unit(benchmark::kMillisecond);

void BM_ImportTwentyThousandGlyphs(benchmark::State& state) {
    for (auto _ : state) {
        TFlashMovie movie(0, 0, 100, 100, 12.0f);
        TFlashFont* font = movie.AddFont();
        font->Name = "WenQuanYi Zen Hei";
        for (int i = 0; i < kDistinct; ++i) font->AddChar(static_cast<uint16_t>(0x4E00 + i));
        font->LoadGlyphs();
        benchmark::DoNotOptimize(font->Chars().back()->Records.size());
    }
    state.SetItemsProcessed(state.iterations() * kDistinct);
}
// The count is fixed at two, so the library does not choose how often to repeat the import.
BENCHMARK(BM_ImportTwentyThousandGlyphs)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace marblewick
