// Readers of the text tags of MP3 files: the 128-byte ID3v1 block at the end
// and the ID3v2 tag at the start, whose total size says where audio begins.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <marblewick/platform/byte_stream.h>

namespace marblewick {

// Genre names by GenreID (0..147); other indexes have none.
extern const std::array<const char*, 148> GenreNames;
// The name of a genre index, or "" for none.
std::string GenreName(uint8_t genreID);

class TID3v1 {
public:
    TID3v1() { Reset(); }
    void Reset();
    // True when the file could be opened and its last 128 bytes read, whether
    // or not they hold a tag.
    bool ReadFromFile(const std::string& fileName);
    bool ReadFromStream(ByteStream& stream);

    bool Exists;
    uint8_t VersionID;
    std::string Title;    // bytes as stored, at most 30
    std::string Artist;   // at most 30
    std::string Album;    // at most 30
    std::string Year;     // at most 4
    std::string Comment;  // at most 30 (28 in ID3v1.1)
    uint8_t Track;
    uint8_t GenreID;
};

class TID3v2 {
public:
    TID3v2() { Reset(); }
    void Reset();
    // True when the file could be opened and its 10-byte header read. Texts
    // come from version 3 tags only.
    bool ReadFromFile(const std::string& fileName);
    bool ReadFromStream(ByteStream& stream);

    bool Exists;
    uint8_t VersionID;
    int32_t TagSize;  // the whole tag with its header; 0 without a usable tag
    std::string Title;
    std::string Artist;
    std::string Album;
    uint8_t Track;
    std::string Year;
    std::string Genre;
    std::string Comment;
};

}  // namespace marblewick
