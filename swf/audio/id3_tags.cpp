/*
 * Reads song details from the 128-byte ID3v1 block at the end of a file and from the ID3v2 tag at
 * its start. Each ReadFromStream clears the old values first, and ReadFromFile wraps it with
 * opening the file. The result tells whether the stream could be read, not whether a tag was
 * found: without a tag it is true and Exists stays false. Once an ID3v2 header has been read,
 * trouble in the frames no longer makes the result false.
 */
#include <marblewick/swf/audio/id3_tags.h>

#include <charconv>
#include <map>
#include <vector>

#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>

namespace marblewick {

// The position in the table is the genre number stored in the tag, such as 17 for "Rock", so
// entries must not be moved or removed.
const std::array<const char*, 148> GenreNames = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel",
    "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock",
    "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde",
    "Gothic Rock", "Progessive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
    "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House",
    "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk",
    "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
    "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop", "Synthpop",
};

// Numbers from 148 up have no name and give an empty text; that includes the 255 set by
// TID3v1::Reset.
std::string GenreName(uint8_t genreID) { return genreID < GenreNames.size() ? GenreNames[genreID] : ""; }

namespace {

// The cast keeps bytes from 128 up, which are negative where char is signed, from counting as
// blanks. NUL and control characters do count, so zero padding is trimmed like spaces.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string TrimRight(std::string text) {
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
    return text;
}

std::string Trim(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return TrimRight(text.substr(start));
}

std::string Field(const uint8_t* block, size_t offset, size_t length) {
    return TrimRight(std::string(reinterpret_cast<const char*>(block) + offset, length));
}

// A decimal integer with an optional sign, or 0 when the text is not one.
int32_t IntegerOrZero(const std::string& text) {
    std::string_view digits = text;
    // std::from_chars takes a minus sign but no plus, so the plus is removed first.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The text must be used up completely: "12" gives 12, while "12a", an empty text or a number
    // too large for 32 bits gives 0.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
    return value;
}

// Runs a reader over the file, turning every input/output failure into false.
template <typename Reader>
bool WithFile(const std::string& fileName, Reader read) {
    try {
        FileStream file = FileStream::OpenRead(fileName);
        // Only StreamError is caught here; other exceptions reach the caller.
        return read(file);
    } catch (const StreamError&) {
        return false;
    }
}

}  // namespace

// --- ID3v1 -------------------------------------------------------------------

void TID3v1::Reset() {
    Exists = false;
    VersionID = 1;
    Title.clear();
    Artist.clear();
    Album.clear();
    Year.clear();
    Comment.clear();
    Track = 0;
    GenreID = 255;
}

bool TID3v1::ReadFromFile(const std::string& fileName) {
    // Cleared here as well, so that a file that cannot be opened does not leave the values of the
    // one before.
    Reset();
    return WithFile(fileName, [this](ByteStream& file) { return ReadFromStream(file); });
}

bool TID3v1::ReadFromStream(ByteStream& stream) {
    Reset();
    uint8_t block[128];
    try {
        const uint64_t size = stream.Size();
        // Too short to hold the block; this also keeps the subtraction below from wrapping around.
        if (size < sizeof block) return false;
        stream.Seek(size - sizeof block);
        stream.ReadExact(block, sizeof block);
    } catch (const FormatError&) {
        return false;
    } catch (const StreamError&) {
        return false;
    }
    if (block[0] != 'T' || block[1] != 'A' || block[2] != 'G') return true;
    Exists = true;
    // In the second layout the last two comment bytes are a separator and a track number. Bytes 0
    // and 7 at 125 and 126 mean version 2 and track 7; bytes 0 and 0 are just the padding of a
    // short comment. A space as separator is accepted too.
    VersionID = ((block[125] == 0 && block[126] != 0) || (block[125] == 32 && block[126] != 32)) ? 2 : 1;
    Title = Field(block, 3, 30);
    Artist = Field(block, 33, 30);
    Album = Field(block, 63, 30);
    Year = Field(block, 93, 4);
    if (VersionID == 1) {
        Comment = Field(block, 97, 30);
    } else {
        // Two bytes shorter than in version 1, so that the separator and the track do not end up
        // in the comment.
        Comment = Field(block, 97, 28);
        Track = block[126];
    }
    GenreID = block[127];
    return true;
}

// --- ID3v2 -------------------------------------------------------------------

void TID3v2::Reset() {
    Exists = false;
    VersionID = 0;
    TagSize = 0;
    Title.clear();
    Artist.clear();
    Album.clear();
    Track = 0;
    Year.clear();
    Genre.clear();
    Comment.clear();
}

bool TID3v2::ReadFromFile(const std::string& fileName) {
    Reset();
    return WithFile(fileName, [this](ByteStream& file) { return ReadFromStream(file); });
}

bool TID3v2::ReadFromStream(ByteStream& stream) {
    Reset();
    uint8_t header[10];
    uint64_t fileSize = 0;
    try {
        fileSize = stream.Size();
        stream.Seek(0);
        stream.ReadExact(header, sizeof header);
    } catch (const FormatError&) {
        return false;
    } catch (const StreamError&) {
        return false;
    }
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') return true;
    Exists = true;
    VersionID = header[3];
    // The size bytes are taken whole, as the format's own readers do.
    const int64_t size = (int64_t{header[6]} << 21) + (int64_t{header[7]} << 14) + (int64_t{header[8]} << 7) +
                         header[9] + 10;
    // Each size byte counts for 7 bits and the header adds 10: bytes 0, 0, 2, 1 give 256 + 1 + 10
    // = 267. A size beyond the end of the file becomes 0, so Exists stays true but no frames are
    // read.
    TagSize = size > static_cast<int64_t>(fileSize) ? 0 : static_cast<int32_t>(size);
    // The frame layout below is that of major version 3; for others only the version and the size
    // are reported.
    if (VersionID != 3 || TagSize <= 0) return true;

    // Frames: each step moves at least 10 bytes forward, so the loop ends
    // within the tag whatever the frame sizes say.
    constexpr size_t kBuffer = 250;
    std::map<std::string, std::string> texts;
    try {
        uint64_t position = 10;
        while (position < static_cast<uint64_t>(TagSize) && position < fileSize) {
            stream.Seek(position);
            uint8_t frame[10];
            stream.ReadExact(frame, sizeof frame);
            // Unlike the tag size, a frame size uses all 8 bits of each byte: 0, 0, 1, 4 is 260.
            const uint64_t frameSize = (uint64_t{frame[4]} << 24) | (uint64_t{frame[5]} << 16) |
                                       (uint64_t{frame[6]} << 8) | frame[7];
            const uint64_t dataStart = position + 10;
            std::string buffer(kBuffer, '\0');
            // At most 250 bytes of a frame are read. The rest of the buffer stays zero, and Trim
            // removes it from the end.
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(frameSize, kBuffer));
            stream.ReadExact(buffer.data(), wanted);
            const std::string id(reinterpret_cast<const char*>(frame), 4);
            if (id == "TIT2" || id == "TPE1" || id == "TALB" || id == "TRCK" || id == "TYER" || id == "TCON" ||
                id == "COMM") {
                // A later frame with the same id replaces an earlier one.
                texts[id] = buffer;
            }
            // Advances by the full frame size even if less was read, or the next header would be
            // looked for inside this frame. The sum is 64-bit, so a huge size ends the loop
            // instead of wrapping.
            position = dataStart + frameSize;
        }
    } catch (const FormatError&) {
        // A frame cut short ends the walk; what was gathered stays.
    } catch (const StreamError&) {
    }

    // Looking up an id that was not found yields an empty text. For those that were, Trim also
    // takes off a leading encoding byte, since its value is below 33.
    Title = Trim(texts["TIT2"]);
    Artist = Trim(texts["TPE1"]);
    Album = Trim(texts["TALB"]);
    Year = Trim(texts["TYER"]);
    std::string track = Trim(texts["TRCK"]);
    // A track may come with the total, as in "3/12"; only the 3 is kept.
    if (const auto slash = track.find('/'); slash != std::string::npos) track.resize(slash);
    // Track is one byte, so 300 becomes 44, and text that is no number becomes 0.
    Track = static_cast<uint8_t>(static_cast<uint32_t>(IntegerOrZero(track)) & 0xFF);
    Genre = Trim(texts["TCON"]);
    // Drops a genre number in brackets: "(17)Rock" becomes "Rock", and "(17)" alone leaves
    // nothing.
    if (const auto close = Genre.rfind(')'); close != std::string::npos) Genre.erase(0, close + 1);
    const std::string comment = texts["COMM"];
    // The first four bytes are the encoding and a three-letter language. They are cut from the
    // untrimmed text, because trimming first could remove the encoding byte and shift the count.
    Comment = comment.size() > 4 ? Trim(comment.substr(4)) : std::string();
    return true;
}

}  // namespace marblewick
