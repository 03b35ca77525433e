#include "swf/movie/font_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "platform/helper_thread.h"
#include "platform/usable_cores.h"
#include "swf/core/rounding.h"
#include <marblewick/swf/movie/flash_font.h>
#include "swf/movie/glyph_shape.h"
#include "swf/movie/outline_drawer.h"
#include "platform/outline_walk.h"
#include <marblewick/swf/movie/outline_builder.h>

namespace marblewick {
namespace {

class Reader {
public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}
    bool Has(size_t bytes) const { return position_ + bytes <= data_.size(); }
    size_t Position() const { return position_; }
    void Seek(size_t position) { position_ = std::min(position, data_.size()); }
    uint16_t U16() {
        const uint16_t v = static_cast<uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
        position_ += 2;
        return v;
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | (uint32_t{U16()} << 16);
    }
    TFixed Fixed() {
        TFixed f;
        f.Fract = U16();
        f.Value = static_cast<int16_t>(U16());
        return f;
    }

private:
    std::span<const uint8_t> data_;
    size_t position_ = 0;
};

// Reads native outline data into calls on a sink. The walk stays within the
// data whatever its sizes say; a contour whose size does not fit ends it.
void ReadNativeOutline(std::span<const uint8_t> data, NativeOutlineSink& sink) {
    Reader reader(data);
    std::vector<std::pair<TFixed, TFixed>> points;
    while (reader.Has(kContourHeaderSize)) {
        const size_t contourStart = reader.Position();
        const uint32_t contourSize = reader.U32();
        reader.U32();  // type
        const TFixed startX = reader.Fixed();
        const TFixed startY = reader.Fixed();
        sink.StartContour(startX, startY);
        if (contourSize < kContourHeaderSize || contourStart + contourSize > data.size()) return;
        int64_t remaining = static_cast<int64_t>(contourSize) - static_cast<int64_t>(kContourHeaderSize);
        while (remaining > 0 && reader.Has(4)) {
            const uint16_t type = reader.U16();
            const uint16_t count = reader.U16();
            remaining -= 4;
            if (!reader.Has(size_t{count} * 8) || count == 0) break;
            points.clear();
            for (uint16_t i = 0; i < count; ++i) {
                const TFixed x = reader.Fixed();
                points.emplace_back(x, reader.Fixed());
            }
            remaining -= 8 * int64_t{count};
            if (type == nativeLine) {
                for (const auto& [x, y] : points) sink.Line(x, y);
            } else {
                sink.Spline(points);
            }
        }
        sink.EndContour();
        reader.Seek(contourStart + contourSize);
    }
}

}  // namespace

TMat2 OutlineTransform() {
    const TFixed one{1, 1};
    const TFixed tiny{1, 0};
    return TMat2{one, tiny, tiny, one};
}

TLogFont MakeLogFont(const TFlashFont& font) {
    TLogFont log;
    // Only the face name as the system spells it comes from the lookup; a
    // face that is not installed keeps the name asked for, and the engine
    // substitutes its best match.
    log.SetFace(FontEngine::Instance().FindFamily(font.Name).value_or(font.Name));
    log.Height = -1024;
    log.CharSet = font.Charset;
    log.Weight = font.Bold ? 700 : 400;
    log.Italic = font.Italic ? 1 : 0;
    log.Quality = font.SmallText ? 3 : 4;
    return log;
}

void ReadMetrics(TFlashFont& font) {
    const SelectedFont face(MakeLogFont(font), font.CharUnits());
    const TextMetrics metrics = face.Metrics();
    font.Ascent = static_cast<int16_t>(metrics.Ascent);
    font.Descent = static_cast<int16_t>(metrics.Descent);
    font.Leading = static_cast<int16_t>(metrics.InternalLeading);
}

void LoadGlyph(const SelectedFont& face, TFlashChar& glyph) {
    glyph.Loaded = true;
    glyph.Edges.Open();  // an outline is there to keep, empty or not
    GlyphOutline(face, static_cast<char16_t>(glyph.Unicode), glyph.Edges);
    glyph.Advance = face.AdvanceWidth(static_cast<char16_t>(glyph.Unicode)).value_or(0);
}

std::span<const uint8_t> WrittenShapes::Of(size_t index) const {
    const Place& place = places_.at(index);
    return std::span<const uint8_t>(blocks_[place.Worker][place.Block]).subspan(place.Offset, place.Size);
}

WrittenShapes LoadWrittenShapes(const SelectedFont& face, std::span<TFlashChar* const> glyphs) {
    // Glyphs are independent of each other. With enough of them a second
    // thread, with a face of its own, takes chunks of them as the first
    // does, until none are left: however late it starts, both end together.
    // Each appends its shapes to blocks of its own: a new block once the
    // last has less room left than most glyphs take (a larger glyph grows
    // its block).
    constexpr size_t kBlock = 256 * 1024;
    constexpr size_t kRoomForAGlyph = 4096;
    constexpr size_t kChunk = 32;
    constexpr size_t kGlyphsWorthAThread = 512;
    WrittenShapes shapes;
    shapes.places_.resize(glyphs.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](const SelectedFont& from, uint32_t worker) {
        FaceOutline stored;
        OutlineWalkScratch scratch;
        std::vector<std::vector<uint8_t>>& blocks = shapes.blocks_[worker];
        const TMat2 transform = OutlineTransform();
        const double scale = from.Scale();
        while (!failed) {
            const size_t start = next.fetch_add(kChunk);
            if (start >= glyphs.size()) return;
            for (size_t i = start; i < std::min(start + kChunk, glyphs.size()); ++i) {
                TFlashChar* glyph = glyphs[i];
                const auto unit = static_cast<char16_t>(glyph->Unicode);
                if (blocks.empty() || blocks.back().size() + kRoomForAGlyph > kBlock) {
                    blocks.emplace_back().reserve(kBlock);
                }
                std::vector<uint8_t>& block = blocks.back();
                const size_t offset = block.size();
                from.LoadOutline(unit, stored);  // empty when the glyph has no outline
                WriteGlyphShape(stored, scale, transform, scratch, block);
                shapes.places_[i] = {worker, static_cast<uint32_t>(blocks.size() - 1), static_cast<uint32_t>(offset),
                                     static_cast<uint32_t>(block.size() - offset)};
                glyph->Advance = from.AdvanceWidth(unit).value_or(0);
                glyph->Loaded = true;
                glyph->OutlineFromFace = true;
            }
        }
    };
    if (glyphs.size() < kGlyphsWorthAThread || UsableCores() < 2) {
        work(face, 0);
        return shapes;
    }
    std::exception_ptr failure;
    HelperThread second([&] {
        try {
            const std::unique_ptr<SelectedFont> copy = face.OpenCopy();
            work(*copy, 1);
        } catch (...) {
            failure = std::current_exception();
            failed = true;
        }
    });
    try {
        work(face, 0);
    } catch (...) {
        failed = true;
        second.Join();
        throw;
    }
    second.Join();
    if (failure) std::rethrow_exception(failure);
    return shapes;
}

void GlyphOutline(const SelectedFont& face, char16_t unit, TFlashEdges& builder) {
    const std::vector<uint8_t> data = face.NativeOutline(unit, OutlineTransform());
    if (data.empty()) return;
    DrawNativeOutline(data, builder);
}

void DrawNativeOutline(std::span<const uint8_t> data, TFlashEdges& builder) {
    OutlineDrawer<TFlashEdges> drawer(builder);
    ReadNativeOutline(data, drawer);
    builder.Mirror(false, true);
}

}  // namespace marblewick
