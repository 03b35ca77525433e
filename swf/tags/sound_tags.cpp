/*
 * Reads, writes, copies and visits the fields of sound tags: whole sounds, start commands, stream
 * heads and stream blocks. Each WriteBody emits its fields in the order ReadBody takes them, so
 * the two must change together. Tags with sample data read their fixed fields first and take what
 * is left of the body as data. The compression code decides whether the MP3 fields are present,
 * except in a stream block, which has no such code and depends on IsMP3 being set before it is
 * read. Both start tags share TSWFSoundInfo for everything after the sound's id or class name.
 */
#include <marblewick/swf/tags/sound_tags.h>

#include <stdexcept>
#include <string>

#include <marblewick/platform/byte_stream.h>
#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// The rest of the body after what has been read of it.
std::vector<uint8_t> ReadRest(TBitsEngine& engine, uint32_t bodySize, uint64_t start) {
    // The start argument must be the stream position before the first body field. A DefineSound
    // body of 100 bytes that is not MP3 has used 2 + 1 + 4 = 7 bytes by now, which leaves 93.
    const uint64_t consumed = engine.Stream.Position() - start;
    // Both operands are unsigned, so without this check the subtraction below would wrap to a huge
    // size.
    if (consumed > bodySize) throw FormatError("the fixed fields run past the body");
    std::vector<uint8_t> rest(static_cast<size_t>(bodySize - consumed));
    if (!rest.empty()) engine.Stream.ReadExact(rest.data(), rest.size());
    return rest;
}

// format (4 bits), rate (2), size (1), type (1) in one byte.
uint8_t SoundFormatByte(uint8_t format, uint8_t rate, bool size, bool type) {
    // Format 2, rate 3 and both flags set give 0x20 | 0x0C | 2 | 1 = 0x2F. Values too large are
    // masked, not rejected: format 18 would be stored as 2.
    return static_cast<uint8_t>(((format & 15) << 4) | ((rate & 3) << 2) | (size ? 2 : 0) | (type ? 1 : 0));
}

}  // namespace

uint32_t SoundRateHz(uint8_t rateCode) {
    static constexpr uint32_t rates[] = {5512, 11025, 22050, 44100};
    // Codes above 3 give 0, which is not a rate in the table.
    return rateCode < 4 ? rates[rateCode] : 0;
}

// Inverse of SoundRateHz by exact match: 22050 gives 2, while 8000 gives -1. The loop stops at
// code 3, so the 0 returned for unknown codes never matches and a rate of 0 also gives -1.
int SoundRateCode(uint32_t hz) {
    for (uint8_t code = 0; code < 4; ++code) {
        if (SoundRateHz(code) == hz) return code;
    }
    return -1;
}

// --- DefineSound -------------------------------------------------------------

void TSWFDefineSound::Assign(const TBasedSWFObject& source) {
    TSWFDataObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineSound&>(source);
    SeekSamples = other.SeekSamples;
    SoundFormat = other.SoundFormat;
    SoundId = other.SoundId;
    SoundRate = other.SoundRate;
    SoundSampleCount = other.SoundSampleCount;
    SoundSize = other.SoundSize;
    SoundType = other.SoundType;
}

// The version follows from the sound format alone, and formats not tested here need only version
// 1.
uint8_t TSWFDefineSound::RequiredVersion() const {
    if (SoundFormat == soundMP3 || SoundFormat == soundUncompressedLE) return 4;
    if (SoundFormat == soundNellymoser) return 6;
    return 1;
}

void TSWFDefineSound::ReadBody(TBitsEngine& engine) {
    // Taken before the id is read, because ReadRest measures the fixed fields from here.
    const uint64_t start = engine.Stream.Position();
    SoundId = engine.ReadWord();
    const uint8_t b = engine.ReadByte();
    // Undoes SoundFormatByte: 0x2F splits into format 2, rate 3 and both flags true.
    SoundFormat = b >> 4;
    SoundRate = (b >> 2) & 3;
    SoundSize = (b & 2) != 0;
    SoundType = (b & 1) != 0;
    SoundSampleCount = static_cast<int32_t>(engine.ReadDWord());
    // This word belongs to the fixed fields, not to the data. An MP3 sound therefore has 9 bytes
    // before its data instead of 7.
    if (SoundFormat == soundMP3) SeekSamples = engine.ReadWord();
    SetOwnedData(ReadRest(engine, BodySize, start));
}

void TSWFDefineSound::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(SoundId);
    engine.WriteByte(SoundFormatByte(SoundFormat, SoundRate, SoundSize, SoundType));
    engine.WriteDWord(static_cast<uint32_t>(SoundSampleCount));
    // The same test as in ReadBody; if the two differed, the reader would take two data bytes as
    // the seek count or the reverse.
    if (SoundFormat == soundMP3) engine.WriteWord(SeekSamples);
    WriteData(engine);
}

// --- StartSound ----------------------------------------------------------------

void TSWFSoundInfo::Read(TBitsEngine& engine) {
    // The low six bits say which fields follow. The two high bits are not kept, and Write emits
    // them as 0.
    const uint8_t flags = engine.ReadByte();
    SyncStop = (flags & 0x20) != 0;
    SyncNoMultiple = (flags & 0x10) != 0;
    HasEnvelope = (flags & 0x08) != 0;
    HasLoops = (flags & 0x04) != 0;
    HasOutPoint = (flags & 0x02) != 0;
    HasInPoint = (flags & 0x01) != 0;
    // Values come in the order in point, out point, loops, envelope, starting from the lowest flag
    // bit. A field without its flag takes no bytes and is set to 0, so nothing from an earlier
    // read stays behind.
    InPoint = HasInPoint ? engine.ReadDWord() : 0;
    OutPoint = HasOutPoint ? engine.ReadDWord() : 0;
    LoopCount = HasLoops ? engine.ReadWord() : 0;
    Envelope.clear();
    if (HasEnvelope) {
        const uint8_t points = engine.ReadByte();
        // Each point takes 8 bytes: a count the body cannot hold fails here,
        // before anything is allocated.
        if (uint64_t{points} * 8 > engine.Stream.Remaining()) {
            throw FormatError("the sound envelope claims " + std::to_string(points) +
                              " points, more than the body holds");
        }
        Envelope.resize(points);
        for (auto& point : Envelope) {
            point.Pos44 = engine.ReadDWord();
            point.LeftLevel = engine.ReadWord();
            point.RightLevel = engine.ReadWord();
        }
    }
}

void TSWFSoundInfo::Write(TBitsEngine& engine) const {
    // The point count is stored in one byte, so 256 points would be written as 0.
    if (Envelope.size() > 255) {
        throw ValueError("a sound envelope holds at most 255 points, not " +
                                    std::to_string(Envelope.size()));
    }
    // Points in the list set the flag even when HasEnvelope is false. With HasEnvelope true and no
    // points, the flag is still written, followed by a count of 0, which Read accepts.
    const bool envelope = HasEnvelope || !Envelope.empty();
    const uint8_t flags = static_cast<uint8_t>((SyncStop ? 0x20 : 0) | (SyncNoMultiple ? 0x10 : 0) |
                                               (envelope ? 0x08 : 0) | (HasLoops ? 0x04 : 0) |
                                               (HasOutPoint ? 0x02 : 0) | (HasInPoint ? 0x01 : 0));
    engine.WriteByte(flags);
    // The conditions must match the bits just written, because Read relies on those bits alone to
    // find each field.
    if (HasInPoint) engine.WriteDWord(InPoint);
    if (HasOutPoint) engine.WriteDWord(OutPoint);
    if (HasLoops) engine.WriteWord(LoopCount);
    if (envelope) {
        engine.WriteByte(static_cast<uint8_t>(Envelope.size()));
        for (const auto& point : Envelope) {
            engine.WriteDWord(point.Pos44);
            engine.WriteWord(point.LeftLevel);
            engine.WriteWord(point.RightLevel);
        }
    }
}

void TSWFStartSound::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFStartSound&>(source);
    SoundId = other.SoundId;
    SoundInfo = other.SoundInfo;
}

void TSWFStartSound::ReadBody(TBitsEngine& engine) {
    SoundId = engine.ReadWord();
    SoundInfo.Read(engine);
}

void TSWFStartSound::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(SoundId);
    SoundInfo.Write(engine);
}

void TSWFStartSound2::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFStartSound2&>(source);
    SoundClassName = other.SoundClassName;
    SoundInfo = other.SoundInfo;
}

// Differs from StartSound in naming the sound by a class name string instead of a numeric id; the
// sound info that follows has the same layout.
void TSWFStartSound2::ReadBody(TBitsEngine& engine) {
    SoundClassName = engine.ReadString();
    SoundInfo.Read(engine);
}

void TSWFStartSound2::WriteBody(TBitsEngine& engine) {
    engine.WriteString(SoundClassName, "StartSound2 SoundClassName");
    SoundInfo.Write(engine);
}

void TSWFStartSound2::Fields(FieldVisitor& v) {
    StoredText(v, "SoundClassName", SoundClassName);
    v.Object("SoundInfo", [this](FieldVisitor& i) { SoundInfo.Fields(i); });
}

// --- SoundStreamHead and SoundStreamHead2 -----------------------------------------

void TSWFSoundStreamHead::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFSoundStreamHead&>(source);
    LatencySeek = other.LatencySeek;
    PlaybackSoundRate = other.PlaybackSoundRate;
    PlaybackSoundSize = other.PlaybackSoundSize;
    PlaybackSoundType = other.PlaybackSoundType;
    StreamSoundCompression = other.StreamSoundCompression;
    StreamSoundRate = other.StreamSoundRate;
    StreamSoundSampleCount = other.StreamSoundSampleCount;
    StreamSoundSize = other.StreamSoundSize;
    StreamSoundType = other.StreamSoundType;
    HasLatencySeek = other.HasLatencySeek;
    Reserved = other.Reserved;
    TrailingBytes = other.TrailingBytes;
}

// Only MP3 streams raise the version here; TSWFSoundStreamHead2 starts from 3 and also tests for
// Nellymoser.
uint8_t TSWFSoundStreamHead::RequiredVersion() const { return StreamSoundCompression == soundMP3 ? 4 : 1; }

uint8_t TSWFSoundStreamHead2::RequiredVersion() const {
    if (StreamSoundCompression == soundMP3) return 4;
    if (StreamSoundCompression == soundNellymoser) return 6;
    return 3;
}

void TSWFSoundStreamHead::ReadBody(TBitsEngine& engine) {
    const uint8_t b = engine.ReadByte();
    // The four high bits are reserved; they are not part of the rate, and
    // are kept as stored.
    Reserved = b >> 4;
    PlaybackSoundRate = (b >> 2) & 3;
    PlaybackSoundSize = (b & 2) != 0;
    PlaybackSoundType = (b & 1) != 0;
    const uint8_t c = engine.ReadByte();
    StreamSoundCompression = c >> 4;
    StreamSoundRate = (c >> 2) & 3;
    StreamSoundSize = (c & 2) != 0;
    StreamSoundType = (c & 1) != 0;
    StreamSoundSampleCount = engine.ReadWord();
    // The fields so far take 1 + 1 + 2 = 4 bytes, so a longer MP3 body has room for the latency
    // seek. A 4-byte body leaves HasLatencySeek false, and the word is then left out on writing
    // too.
    HasLatencySeek = StreamSoundCompression == soundMP3 && BodySize > 4;
    if (HasLatencySeek) LatencySeek = static_cast<int16_t>(engine.ReadWord());
    // Whatever the known fields leave over is kept, so that WriteBody can put it back at the end.
    TrailingBytes = ReadRemainingBody(engine);
}

void TSWFSoundStreamHead::WriteBody(TBitsEngine& engine) {
    // Format 0 leaves the high four bits of the packed byte clear, which makes room for Reserved.
    engine.WriteByte(static_cast<uint8_t>((Reserved & 15) << 4 |
                                          SoundFormatByte(0, PlaybackSoundRate, PlaybackSoundSize, PlaybackSoundType)));
    engine.WriteByte(SoundFormatByte(StreamSoundCompression, StreamSoundRate, StreamSoundSize, StreamSoundType));
    engine.WriteWord(StreamSoundSampleCount);
    // The compression is tested again because it may have been changed since reading, while
    // HasLatencySeek kept its value.
    if (StreamSoundCompression == soundMP3 && HasLatencySeek) engine.WriteWord(static_cast<uint16_t>(LatencySeek));
    engine.WriteBytes(TrailingBytes.data(), static_cast<int64_t>(TrailingBytes.size()));
}

// --- SoundStreamBlock ----------------------------------------------------------------

void TSWFSoundStreamBlock::Assign(const TBasedSWFObject& source) {
    TSWFDataObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFSoundStreamBlock&>(source);
    IsMP3 = other.IsMP3;
    SampleCount = other.SampleCount;
    SeekSamples = other.SeekSamples;
}

void TSWFSoundStreamBlock::ReadBody(TBitsEngine& engine) {
    const uint64_t start = engine.Stream.Position();
    // Nothing in the body tells whether it is MP3, so the caller must set IsMP3 first. If it is
    // false, the four leading bytes become part of the data.
    if (IsMP3) {
        SampleCount = engine.ReadWord();
        SeekSamples = static_cast<int16_t>(engine.ReadWord());
    }
    SetOwnedData(ReadRest(engine, BodySize, start));
}

void TSWFSoundStreamBlock::WriteBody(TBitsEngine& engine) {
    // IsMP3 must hold the same value as when the block was read, or the four bytes of count and
    // seek are lost or added.
    if (IsMP3) {
        engine.WriteWord(SampleCount);
        engine.WriteWord(static_cast<uint16_t>(SeekSamples));
    }
    WriteData(engine);
}

namespace {

// Format (4 bits), rate (2), size and type as four fields named with a prefix.
void FormatFields(FieldVisitor& v, const std::string& prefix, uint8_t& format, uint8_t& rate, bool& size, bool& type) {
    // The prefix "Sound" gives the name SoundFormat, while "StreamSound" gives
    // StreamSoundCompression.
    Field(v, (prefix + (prefix == "Sound" ? "Format" : "Compression")).c_str(), format);
    Field(v, (prefix + "Rate").c_str(), rate);
    Field(v, (prefix + "Size").c_str(), size);
    Field(v, (prefix + "Type").c_str(), type);
    // SoundFormatByte masks what it packs, so without this check a rate of 4 would be written as
    // 0.
    if (v.Building() && (format > 15 || rate > 3)) throw FieldError(prefix, "format above 15 or rate above 3");
}

}  // namespace

void TSWFSoundInfo::Fields(FieldVisitor& v) {
    Field(v, "SyncStop", SyncStop);
    Field(v, "SyncNoMultiple", SyncNoMultiple);
    Field(v, "HasEnvelope", HasEnvelope);
    Field(v, "HasLoops", HasLoops);
    Field(v, "HasOutPoint", HasOutPoint);
    Field(v, "HasInPoint", HasInPoint);
    // The flags are visited before the values they guard, so flags set by the visitor decide which
    // of these fields are visited.
    if (HasInPoint) Field(v, "InPoint", InPoint);
    if (HasOutPoint) Field(v, "OutPoint", OutPoint);
    if (HasLoops) Field(v, "LoopCount", LoopCount);
    if (HasEnvelope) {
        // The list is given a resizer as well as its size, because the lambda indexes Envelope
        // directly and entry i must exist by then.
        v.List("Envelope", Envelope.size(), Resizer(Envelope), [this](FieldVisitor& e, size_t i) {
            Field(e, "Pos44", Envelope[i].Pos44);
            Field(e, "LeftLevel", Envelope[i].LeftLevel);
            Field(e, "RightLevel", Envelope[i].RightLevel);
        });
    }
}

void TSWFDefineSound::Fields(FieldVisitor& v) {
    Field(v, "SoundId", SoundId);
    FormatFields(v, "Sound", SoundFormat, SoundRate, SoundSize, SoundType);
    Field(v, "SoundSampleCount", SoundSampleCount);
    // Must come after FormatFields, which visits the SoundFormat tested here.
    if (SoundFormat == soundMP3) Field(v, "SeekSamples", SeekSamples);
    DataField(v, "Data");
}

void TSWFStartSound::Fields(FieldVisitor& v) {
    Field(v, "SoundId", SoundId);
    v.Object("SoundInfo", [this](FieldVisitor& i) { SoundInfo.Fields(i); });
}

void TSWFSoundStreamHead::Fields(FieldVisitor& v) {
    Field(v, "PlaybackSoundRate", PlaybackSoundRate);
    Field(v, "PlaybackSoundSize", PlaybackSoundSize);
    Field(v, "PlaybackSoundType", PlaybackSoundType);
    FormatFields(v, "StreamSound", StreamSoundCompression, StreamSoundRate, StreamSoundSize, StreamSoundType);
    Field(v, "StreamSoundSampleCount", StreamSoundSampleCount);
    // The compression is tested first, so for other formats the visitor is not asked about
    // LatencySeek and HasLatencySeek stays as it was.
    if (StreamSoundCompression == soundMP3 && v.Has("LatencySeek", HasLatencySeek)) Field(v, "LatencySeek", LatencySeek);
    NonZeroField(v, "Reserved", Reserved);
    // WriteBody keeps only four bits of Reserved, so 16 would be written as 0.
    if (v.Building() && Reserved > 15) throw FieldError("Reserved", "four bits, at most 15");
    if (v.Present("TrailingBytes", !TrailingBytes.empty())) {
        v.Bytes("TrailingBytes", TrailingBytes);
    } else if (v.Building()) {
        // When building without this field, bytes the object already held are dropped so that they
        // are not written.
        TrailingBytes.clear();
    }
}

// The block has no format field to visit, so the presence of SampleCount stands for IsMP3, and
// SeekSamples depends on the same answer.
void TSWFSoundStreamBlock::Fields(FieldVisitor& v) {
    // MP3 blocks lead with their sample count and seek.
    if (v.Has("SampleCount", IsMP3)) Field(v, "SampleCount", SampleCount), Field(v, "SeekSamples", SeekSamples);
    DataField(v, "Data");
}

}  // namespace marblewick
