// Throughput of the encoding core: bit fields, a movie body of many small
// tags, saving it compressed, and reading it back record by record.
#include <benchmark/benchmark.h>

#include "app/dump_command.h"
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/tag_factory.h>

namespace marblewick {
namespace {

// Gives each frame its own label, so the body is a long run of small tags. The label is set first
// because ShowFrame() closes the frame it belongs to.
void FillMovie(TFlashMovie& movie, int frames) {
    movie.GetBackgroundColor().SetRGB(MakeRGB(10, 20, 30));
    for (int i = 0; i < frames; ++i) {
        movie.PendingFrameLabel = "frame" + std::to_string(i);
        movie.ShowFrame();
    }
}

void BM_WriteBits(benchmark::State& state) {
    for (auto _ : state) {
        MemoryStream stream;
        TBitsEngine engine(stream);
        // The widths run from 1 to 32 and start over, so fields often cross byte borders. One
        // round is 528 bits, and 3125 rounds make 1,650,000 bits, or 206,250 bytes.
        for (int i = 0; i < 100000; ++i) engine.WriteBits(i, 1 + i % 32);
        engine.FlushBits(true);
        benchmark::DoNotOptimize(stream.Size());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_WriteBits);

// Times the whole path, filling the movie included, and counts frames as items.
void BM_BuildAndSaveCompressed(benchmark::State& state) {
    for (auto _ : state) {
        TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
        movie.SetCompressed(true);
        FillMovie(movie, static_cast<int>(state.range(0)));
        movie.BuildBody();
        MemoryStream out;
        movie.SaveToStream(out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildAndSaveCompressed)->Arg(10000);

void BM_ReadAllTags(benchmark::State& state) {
    // Made once, outside the timed loop, so only reading is measured.
    TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
    movie.SetCompressed(true);
    FillMovie(movie, 10000);
    movie.BuildBody();
    MemoryStream out;
    movie.SaveToStream(out);
    for (auto _ : state) {
        ReadView file(out.View());
        SwfFileReader reader(file);
        TagRecord record;
        size_t read = 0;
        while (reader.Next(record)) {
            // A code for which no tag object is created is passed over, and its body is not
            // parsed.
            if (auto tag = CreateTagByCode(record.Header.TagID)) read += ReadTagBody(*tag, record.Body);
        }
        benchmark::DoNotOptimize(read);
    }
    // Throughput is stated in bytes of the uncompressed body, not of the smaller file that is
    // read.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(movie.Body.Size()));
}
BENCHMARK(BM_ReadAllTags);

}  // namespace
}  // namespace marblewick
