#include "app/build_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/dump_command.h"
#include "app/field_visitor.h"
#include "app/json_text.h"
#include <marblewick/platform/errors.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;
using test::ToHex;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header and the inflated body of a movie: what a round trip keeps.
std::vector<uint8_t> Plain(const std::vector<uint8_t>& file) {
    if (file.size() < 8 || file[0] != 'C') return file;
    const uint32_t length = file[4] | file[5] << 8 | file[6] << 16 | static_cast<uint32_t>(file[7]) << 24;
    std::vector<uint8_t> out(file.begin(), file.begin() + 8);
    out.resize(length);
    uLongf size = length - 8;
    EXPECT_EQ(uncompress(out.data() + 8, &size, file.data() + 8, file.size() - 8), Z_OK);
    return out;
}

// The actions of the first tag of a built movie, as bytes.
std::string ScriptBytes(const std::vector<uint8_t>& movie) {
    bool problems = false;
    const Json report = DumpSwf(movie, true, problems);
    EXPECT_FALSE(problems);
    const int64_t offset = report["Tags"][0]["Offset"];
    const int64_t size = report["Tags"][0]["BodySize"];
    const int64_t header = size < 63 ? 2 : 6;
    return ToHex({movie.begin() + offset + header, movie.begin() + offset + header + size});
}

// Data comes back whole at every length (the groups before the last are
// read four characters at a time, the last one by one), and a wrong
// character is named wherever it stands.
TEST(Base64, DecodesWhatItEncodesAndNamesWrongCharacters) {
    for (size_t size = 0; size <= 20; ++size) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 250);
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << size;
    }
    EXPECT_EQ(ToHex(Base64Decode("////")), "FF FF FF");
    const struct {
        const char* Text;
        const char* Error;
    } bad[] = {
        {"AAAA!AAAAAAA", "'!' is not a base64 character"},  // in a group before the last
        {"AAAAAA=AAAAA", "'=' is not a base64 character"},  // padding before the end
        {"AAAAAAA*", "'*' is not a base64 character"},      // in the last group
        {"AAAAA", "base64 text comes in groups of four characters"},
    };
    for (const auto& [text, error] : bad) {
        try {
            Base64Decode(text);
            ADD_FAILURE() << text;
        } catch (const ValueError& e) {
            EXPECT_EQ(std::string(e.what()), error) << text;
        }
    }
}

Json Document(const std::string& tags) {
    return Json::parse(R"({"Signature": "FWS", "Version": 6, "FrameRate": 12,
        "FrameSize": {"Xmin": 0, "Xmax": 2000, "Ymin": 0, "Ymax": 1000}, "Tags": )" + tags + "}");
}

// Every movie the library wrote for the fuzzers' seeds comes back byte for
// byte (for CWS, the header and the inflated body).
TEST(Build, SeedMoviesComeBackByteForByte) {
    size_t built = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MARBLEWICK_SEED_MOVIES)) {
        SCOPED_TRACE(entry.path().string());
        const std::vector<uint8_t> original = ReadFile(entry.path());
        bool problems = false;
        Json report;
        try {
            report = DumpSwf(original, true, problems);
        } catch (const FormatError&) {
            continue;
        }
        if (problems) continue;
        const std::vector<uint8_t> rebuilt = BuildSwf(report);
        EXPECT_EQ(ToHex(Plain(rebuilt)), ToHex(Plain(original)));
        ++built;
    }
    EXPECT_GT(built, 0u);
}

// A hand-written script: labels stand for the branch and block numbers,
// worked out here by hand from the record sizes.
TEST(Build, LabelsGiveBranchAndBlockTargets) {
    const Json document = Document(R"([{"TagName": "DoAction", "Actions": [
        {"LabelName": "top"},
        {"ActionName": "If", "Label": "end"},
        {"ActionName": "Jump", "Label": "end"},
        {"ActionName": "Jump", "Label": "top"},
        {"ActionName": "DefineFunction", "FunctionName": "f", "Params": [], "Label": "body"},
        {"ActionName": "Stop"},
        {"LabelName": "body"},
        {"LabelName": "end"},
        {"ActionName": "Play"}]}])");
    // If +20 and Jump +15 land on Play, past the rest; Jump -15 goes back to
    // the If; the function's body is the one Stop.
    EXPECT_EQ(ScriptBytes(BuildSwf(document)),
              "9D 02 00 14 00 99 02 00 0F 00 99 02 00 F1 FF 9B 06 00 66 00 00 00 01 00 07 06 00");
}

TEST(Build, TryBlocksTakeTheirSizesFromLabels) {
    const Json document = Document(R"([{"TagName": "DoAction", "Actions": [
        {"ActionName": "Try", "CatchBlock": true, "FinallyBlock": true, "CatchInRegister": true,
         "CatchRegister": 1, "TryLabel": "try", "CatchLabel": "catch", "FinallyLabel": "finally"},
        {"ActionName": "Stop"}, {"LabelName": "try"},
        {"ActionName": "Play"}, {"ActionName": "Play"}, {"LabelName": "catch"},
        {"LabelName": "finally"}]}])");
    EXPECT_EQ(ScriptBytes(BuildSwf(document)), "8F 08 00 07 01 00 02 00 00 00 01 07 06 06 00");
}

// A WaitForFrame2 read with an empty body (as older writers left it)
// comes back empty from its fields, so that the blocks around it keep
// their sizes.
TEST(Build, WaitForFrame2KeepsAnEmptyBody) {
    const Json document = Document(R"([{"TagName": "DoAction", "Actions": [
        {"ActionName": "WaitForFrame2", "SkipCount": 0, "SkipCountStored": false},
        {"ActionName": "WaitForFrame2", "SkipCount": 2}]}])");
    EXPECT_EQ(ScriptBytes(BuildSwf(document)), "8D 00 00 8D 01 00 02 00");
    bool problems = false;
    const Json report = DumpSwf(BuildSwf(document), true, problems);
    const Json& actions = report["Tags"][0]["Actions"];
    EXPECT_EQ(actions[0]["SkipCountStored"], false);
    EXPECT_FALSE(actions[1].contains("SkipCountStored"));
}

// A number given with its label is written as it stands, and must land
// where the label stands.
TEST(Build, NumberGivenWithItsLabelMustAgree) {
    const auto script = [](int offset) {
        return Document(R"([{"TagName": "DoAction", "Actions": [
            {"ActionName": "Jump", "BranchOffset": )" + std::to_string(offset) + R"(, "Label": "end"},
            {"ActionName": "Stop"}, {"LabelName": "end"}]}])");
    };
    EXPECT_EQ(ScriptBytes(BuildSwf(script(1))), "99 02 00 01 00 07 00");
    try {
        BuildSwf(script(2));
        FAIL() << "a number that misses its label was taken";
    } catch (const FieldError& error) {
        EXPECT_EQ(error.Path, "Tags[0].Actions[0].BranchOffset");
        EXPECT_NE(error.Reason.find("label 'end' stands 1 bytes after it"), std::string::npos) << error.Reason;
    }
}

// Derived values left out are computed; the glyph entry widths follow
// from the widest index and advance.
TEST(Build, DerivedValuesLeftOutAreComputed) {
    const Json document = Document(R"([{"TagName": "DefineText", "CharacterID": 1,
        "TextBounds": {"Xmin": 0, "Xmax": 100, "Ymin": 0, "Ymax": 100},
        "TextMatrix": {"HasScale": false, "HasRotate": false, "TranslateX": 0, "TranslateY": 0},
        "TextRecords": [{"FontID": 1, "TextHeight": 240,
            "GlyphEntries": [{"GlyphIndex": 5, "GlyphAdvance": 500}, {"GlyphIndex": 0, "GlyphAdvance": -1024}]}]},
        {"TagName": "ShowFrame"}])");
    bool problems = false;
    const Json report = DumpSwf(BuildSwf(document), true, problems);
    EXPECT_FALSE(problems);
    EXPECT_EQ(report["FrameCount"], 1);
    EXPECT_EQ(report["Tags"][0]["GlyphBits"], 3);
    EXPECT_EQ(report["Tags"][0]["AdvanceBits"], 11);
    EXPECT_EQ(report["Tags"][0]["TextRecords"][0]["GlyphEntries"][1]["GlyphAdvance"], -1024);
}

// A body the fields do not say all of (bytes left unread, a long header
// on a short body) comes back as it was; once a field is edited, the
// fields are written.
TEST(Build, BodiesComeBackAsTheyWere) {
    const std::vector<uint8_t> original =
        Hex("46 57 53 06 1C 00 00 00 00 00 0C 01 00 7F 02 05 00 00 00 01 02 03 04 05 40 00 00 00");
    bool problems = true;
    Json report = DumpSwf(original, true, problems);
    const Json& tag = report["Tags"][0];
    EXPECT_EQ(tag["HeaderSize"], 6);
    EXPECT_EQ(tag["UnreadBytes"], 2);
    EXPECT_EQ(tag["Body"], "AQIDBAU=");
    EXPECT_EQ(ToHex(BuildSwf(report)), ToHex(original));

    report["Tags"][0]["Color"]["R"] = 9;
    report["Tags"][0].erase("Body");
    report["Tags"][0].erase("BodySize");
    report["Tags"][0].erase("UnreadBytes");
    report["Tags"][1].erase("Offset");
    report["Tags"][2].erase("Offset");
    report.erase("FileLength");
    EXPECT_EQ(ToHex(BuildSwf(report)),
              "46 57 53 06 1A 00 00 00 00 00 0C 01 00 7F 02 03 00 00 00 09 02 03 40 00 00 00");
}

// Files other writers make, each with what build must keep to give them
// back byte for byte.
TEST(Build, OtherWritersFilesComeBackByteForByte) {
    const std::pair<const char*, const char*> cases[] = {
        {"no End tag", "46 57 53 06 0F 00 00 00 00 00 0C 01 00 40 00"},
        {"bytes after the End tag", "46 57 53 06 13 00 00 00 00 00 0C 01 00 40 00 00 00 AB CD"},
        {"a FileLength that lies", "46 57 53 06 20 00 00 00 00 00 0C 01 00 40 00 00 00"},
        // Push of NaN as x86 makes it, -Infinity, -0, a float NaN, and true
        // stored as 1.
        {"numbers JSON has no number for",
         "46 57 53 06 39 00 00 00 00 00 0C 01 00 26 03 96 22 00 06 00 00 F8 FF 00 00 00 00 06 00 00 F0 FF 00 00 00 "
         "00 06 00 00 00 80 00 00 00 00 01 00 00 C0 7F 05 01 00 40 00 00 00"},
        // Fields stored wider than their values need: a shape's bounds in
        // 16 bits, a placement's translation in 16 and its colour transform
        // in 15.
        {"wide fields", "46 57 53 06 37 00 00 00 00 00 0C 01 00 8F 00 01 00 80 00 00 00 A0 00 00 00 A0 00 00 00 00 93 06 "
                        "0E 01 00 01 00 20 00 28 00 00 BC 00 08 00 10 00 20 00 40 40 00 00 00"},
        // An End tag in the long form, and one with a body.
        {"a long End tag", "46 57 53 06 15 00 00 00 00 00 0C 01 00 40 00 3F 00 00 00 00 00"},
        {"an End tag with a body", "46 57 53 06 12 00 00 00 00 00 0C 01 00 40 00 02 00 AB CD"},
        // A sprite whose ShowFrame takes the long header, and whose body ends
        // without an End tag.
        {"sprite of other forms", "46 57 53 06 1D 00 00 00 00 00 0C 01 00 CA 09 01 00 01 00 7F 00 00 00 00 00 40 00 00 00"},
    };
    for (const auto& [what, hex] : cases) {
        SCOPED_TRACE(what);
        const std::vector<uint8_t> original = Hex(hex);
        bool problems = false;
        const Json report = DumpSwf(original, true, problems);
        EXPECT_EQ(ToHex(BuildSwf(Json::parse(report.dump()))), ToHex(original)) << report.dump();
    }
}

// Records other writers store in forms this library does not write: each
// is described by fields alone (no Body), which build turns back into the
// same bytes.
TEST(Build, OtherWritersRecordsComeBackFromTheirFields) {
    const std::pair<const char*, const char*> cases[] = {
        // Play, the end byte, then two bytes no player reads.
        {"bytes after a script's end", "46 57 53 06 17 00 00 00 00 00 0C 01 00 04 03 06 00 AB CD 40 00 00 00"},
        {"a script without its end byte", "46 57 53 06 15 00 00 00 00 00 0C 01 00 02 03 06 07 40 00 00 00"},
        // A load handler whose actions end with the end byte; the records
        // end with the body, or with a two-byte marker in a version-6 file.
        {"clip actions without an end marker",
         "46 57 53 06 28 00 00 00 00 00 0C 01 00 95 06 82 01 00 01 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 06 00 "
         "40 00 00 00"},
        {"clip actions with a short end marker",
         "46 57 53 06 2A 00 00 00 00 00 0C 01 00 97 06 82 01 00 01 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 06 00 "
         "00 00 40 00 00 00"},
        {"bytes after a placement", "46 57 53 06 19 00 00 00 00 00 0C 01 00 86 06 02 01 00 01 00 EE 40 00 00 00"},
        {"an edit text that was static", "46 57 53 06 19 00 00 00 00 00 0C 01 00 46 09 01 00 00 00 04 00 40 00 00 00"},
        // A shape's records stored wider or otherwise than a writer stores
        // them: fill indices in 3 bits for one style, a move in 8 bits, a
        // general line along x, a vertical line in 10 bits, an edge of no
        // length, a curve in 8 bits, and padding bits of ones.
        {"shape records of other forms",
         "46 57 53 06 2D 00 00 00 00 00 0C 01 00 9A 00 01 00 00 01 00 FF 00 00 00 30 15 02 82 87 49 40 70 FE D8 04 "
         "C0 A0 BF 7F 60 7F 40 00 00 00"},
        // A font's glyph as Flash stores it: its style change selects fill
        // style 0 (this library's glyphs select fill style 1).
        {"a glyph that selects fill style 0",
         "46 57 53 06 28 00 00 00 00 00 0C 01 00 15 0C 01 00 04 00 01 46 01 00 04 00 0B 00 10 0C AA 57 3D AC 00 41 00 "
         "40 00 00 00"},
        // The playback byte's reserved high bits set (A).
        {"a stream head's reserved bits", "46 57 53 06 19 00 00 00 00 00 0C 01 00 46 0B AF 2F 80 04 00 00 40 00 00 00"},
    };
    for (const auto& [what, hex] : cases) {
        SCOPED_TRACE(what);
        const std::vector<uint8_t> original = Hex(hex);
        bool problems = true;
        const Json report = DumpSwf(original, true, problems);
        EXPECT_FALSE(problems);
        EXPECT_FALSE(report["Tags"][0].contains("Body")) << report["Tags"][0].dump();
        EXPECT_EQ(ToHex(BuildSwf(Json::parse(report.dump()))), ToHex(original)) << report.dump();
    }
}

TEST(Build, RealsJsonCannotHoldShowAsText) {
    const std::vector<uint8_t> movie = Hex(
        "46 57 53 06 39 00 00 00 00 00 0C 01 00 26 03 96 22 00 06 00 00 F8 FF 00 00 00 00 06 00 00 F0 FF 00 00 00 "
        "00 06 00 00 00 80 00 00 00 00 01 00 00 C0 7F 05 01 00 40 00 00 00");
    bool problems = false;
    const Json report = DumpSwf(movie, true, problems);
    const Json& values = report["Tags"][0]["Actions"][0]["Values"];
    EXPECT_EQ(values[0]["Value"], "NaN:FFF8000000000000");
    EXPECT_EQ(values[1]["Value"], "-Infinity");
    EXPECT_TRUE(std::signbit(values[2]["Value"].get<double>()));
    EXPECT_EQ(values[3]["Value"], "NaN");
    EXPECT_EQ(values[4]["Value"], true);
    EXPECT_EQ(values[4]["StoredByte"], 1);
    // Without the stored byte, true is written as this library writes it.
    Json edited = report;
    edited["Tags"][0]["Actions"][0]["Values"][4].erase("StoredByte");
    edited["Tags"][0].erase("BodySize");
    edited.erase("FileLength");
    const std::vector<uint8_t> rebuilt = BuildSwf(edited);
    EXPECT_EQ(rebuilt[rebuilt.size() - 6], 0xFF);  // before the end of the actions, ShowFrame and End
}

struct BadDocument {
    const char* what;
    std::string document;
    const char* path;
    const char* reason;  // the start of the reason
};

std::string Doc(const std::string& tags) { return Document(tags).dump(); }

class BuildRefuses : public testing::TestWithParam<BadDocument> {};

TEST_P(BuildRefuses, NamingThePathAndWhatIsWrong) {
    const BadDocument& bad = GetParam();
    try {
        BuildSwf(Json::parse(bad.document));
        FAIL() << "built";
    } catch (const FieldError& error) {
        EXPECT_EQ(error.Path, bad.path);
        EXPECT_EQ(error.Reason.rfind(bad.reason, 0), 0u) << error.Reason;
    }
}

const std::string kAction = R"([{"TagName": "DoAction", "Actions": [)";

INSTANTIATE_TEST_SUITE_P(
    Documents, BuildRefuses,
    testing::Values(
        BadDocument{"NotAnObject", "[]", "(document)", "an object expected"},
        BadDocument{"NoSignature", R"({"Version": 6})", "Signature", "missing"},
        BadDocument{"BadSignature", R"({"Signature": "GWS"})", "Signature", "FWS, CWS or ZWS expected"},
        BadDocument{"VersionAsText", R"({"Signature": "FWS", "Version": "6"})", "Version",
                    "a whole number expected, not text"},
        BadDocument{"VersionWithAPoint", R"({"Signature": "FWS", "Version": 8.0})", "Version",
                    "a whole number expected, not 8.0 (write it without a point or exponent)"},
        BadDocument{"VersionTooLarge", R"({"Signature": "FWS", "Version": 300})", "Version",
                    "300 is out of range 0 to 255"},
        BadDocument{"TagsNotAList", Doc("{}"), "Tags", "a list expected, not an object"},
        BadDocument{"TagNotAnObject", Doc("[1]"), "Tags[0]", "an object expected, not a number"},
        BadDocument{"UnknownTagName", Doc(R"([{"TagName": "DefineNothing"}])"), "Tags[0].TagName",
                    "no tag is named 'DefineNothing'"},
        BadDocument{"TagNameAgainstTagID", Doc(R"([{"TagID": 9, "TagName": "ShowFrame"}])"), "Tags[0].TagName",
                    "'ShowFrame' is not the name of tag 9"},
        BadDocument{"TagIDTooLarge", Doc(R"([{"TagID": 1024}])"), "Tags[0].TagID", "1024 is out of range"},
        BadDocument{"UnreadTagWithoutBody", Doc(R"([{"TagID": 777}])"), "Tags[0].Body", "missing"},
        BadDocument{"BodyNotBase64", Doc(R"([{"TagID": 777, "Body": "AB!="}])"), "Tags[0].Body",
                    "'!' is not a base64 character"},
        BadDocument{"BodySizeAgainstBody", Doc(R"([{"TagID": 777, "Body": "AAAA", "BodySize": 4}])"),
                    "Tags[0].BodySize", "the bytes given are 3"},
        BadDocument{"MissingField", Doc(R"([{"TagName": "SetBackgroundColor"}])"), "Tags[0].Color", "missing"},
        BadDocument{"ColourOutOfRange",
                    Doc(R"([{"TagName": "SetBackgroundColor", "Color": {"R": 256, "G": 0, "B": 0}}])"),
                    "Tags[0].Color.R", "256 is out of range 0 to 255"},
        BadDocument{"EndNotLast", Doc(R"([{"TagID": 0}, {"TagID": 1}])"), "Tags[0].TagID", "End comes last"},
        BadDocument{"FileLengthWrong", R"({"Signature": "FWS", "Version": 6, "FileLength": 5, "FrameRate": 12,
            "FrameSize": {"Xmin": 0, "Xmax": 0, "Ymin": 0, "Ymax": 0}, "Tags": []})",
                    "FileLength", "given as 5, but the movie written has 15"},
        BadDocument{"PushValueType",
                    Doc(kAction + R"({"ActionName": "Push", "Values": [{"ValueType": 7, "Value": 1},
                        {"ValueType": "x", "Value": 2}]}]}])"),
                    "Tags[0].Actions[0].Values[1].ValueType", "a whole number expected, not text"},
        BadDocument{"RegisterOutOfRange",
                    Doc(kAction + R"({"ActionName": "Push", "Values": [{"ValueType": 2},
                        {"ValueType": 4, "Value": 256}]}]}])"),
                    "Tags[0].Actions[0].Values[1].Value", "256 is out of range 0 to 255"},
        BadDocument{"StoredByteAgainstValue",
                    Doc(kAction + R"({"ActionName": "Push", "Values": [{"ValueType": 5, "Value": false,
                        "StoredByte": 1}]}]}])"),
                    "Tags[0].Actions[0].Values[0].StoredByte", "1 does not store the Value false"},
        BadDocument{"RealAsOtherText",
                    Doc(kAction + R"({"ActionName": "Push", "Values": [{"ValueType": 6, "Value": "nan"}]}]}])"),
                    "Tags[0].Actions[0].Values[0].Value", "a number (or \"NaN\""},
        BadDocument{"BytesAfterNoEnd",
                    R"({"Signature": "FWS", "Version": 6, "FrameRate": 12, "NoEndTag": true, "AfterEnd": "AA==",
                        "FrameSize": {"Xmin": 0, "Xmax": 20, "Ymin": 0, "Ymax": 20}, "Tags": []})",
                    "AfterEnd", "bytes after an End tag, but NoEndTag"},
        BadDocument{"UnknownAction", Doc(kAction + R"({"ActionName": "Jmp"}]}])"), "Tags[0].Actions[0].ActionName",
                    "no action is named 'Jmp'"},
        BadDocument{"ActionNameAgainstCode", Doc(kAction + R"({"ActionCode": 7, "ActionName": "Play"}]}])"),
                    "Tags[0].Actions[0].ActionName", "'Play' is not the name of code 7"},
        BadDocument{"BranchWithoutTarget", Doc(kAction + R"({"ActionName": "Jump"}]}])"),
                    "Tags[0].Actions[0].BranchOffset", "missing: give it, or the label"},
        BadDocument{"SkipCountOfAnEmptyBody",
                    Doc(kAction + R"({"ActionName": "WaitForFrame2", "SkipCount": 3, "SkipCountStored": false}]}])"),
                    "Tags[0].Actions[0].SkipCountStored", "an empty body holds no skip count"},
        BadDocument{"UnknownLabel", Doc(kAction + R"({"ActionName": "Jump", "Label": "x"}]}])"),
                    "Tags[0].Actions[0].Label", "no label 'x' in this list"},
        BadDocument{"LabelTwice", Doc(kAction + R"({"LabelName": "a"}, {"ActionName": "Stop"}, {"LabelName": "a"}]}])"),
                    "Tags[0].Actions[2].LabelName", "'a' names two places in one list"},
        BadDocument{"BodyLengthWrong", Doc(kAction + R"({"ActionName": "GotoFrame", "Frame": 1, "BodyLength": 3}]}])"),
                    "Tags[0].Actions[0].BodyLength", "given as 3, but the movie written has 2"},
        BadDocument{"ByteCodeNotHex", Doc(kAction + R"({"ActionName": "ByteCode", "Data": "0G"}]}])"),
                    "Tags[0].Actions[0].Data", "'G' is no hex digit"},
        BadDocument{"ShapeRecordKind",
                    Doc(R"([{"TagName": "DefineShape", "ShapeId": 1,
                        "ShapeBounds": {"Xmin": 0, "Xmax": 1, "Ymin": 0, "Ymax": 1}, "FillStyles": [],
                        "LineStyles": [], "ShapeRecords": [{"Kind": "Line"}]}])"),
                    "Tags[0].ShapeRecords[0].Kind", "'Line' is none of"},
        BadDocument{"ClipEventName",
                    Doc(R"([{"TagName": "PlaceObject2", "PlaceFlagMove": false, "Depth": 1,
                        "ClipActions": {"AllEventFlags": ["ClipEventClick"], "ClipActionRecords": []}}])"),
                    "Tags[0].ClipActions.AllEventFlags", "'ClipEventClick' is no clip event"},
        BadDocument{"DataSizeAgainstData",
                    Doc(R"([{"TagName": "VideoFrame", "StreamID": 1, "FrameNum": 0, "Data": "AAAA",
                        "DataSize": 4}])"),
                    "Tags[0].DataSize", "the bytes given are 3"},
        BadDocument{"GlyphBitsPastAField",
                    Doc(R"([{"TagName": "DefineText", "CharacterID": 1,
                        "TextBounds": {"Xmin": 0, "Xmax": 1, "Ymin": 0, "Ymax": 1},
                        "TextMatrix": {"HasScale": false, "HasRotate": false, "TranslateX": 0, "TranslateY": 0},
                        "GlyphBits": 255, "AdvanceBits": 8, "TextRecords": []}])"),
                    "Tags[0]", "DefineText (character 1): GlyphBits 255: a field holds at most 32 bits"},
        BadDocument{"GlyphTooWideForItsBits",
                    Doc(R"([{"TagName": "DefineText", "CharacterID": 1,
                        "TextBounds": {"Xmin": 0, "Xmax": 1, "Ymin": 0, "Ymax": 1},
                        "TextMatrix": {"HasScale": false, "HasRotate": false, "TranslateX": 0, "TranslateY": 0},
                        "GlyphBits": 2, "AdvanceBits": 8,
                        "TextRecords": [{"GlyphEntries": [{"GlyphIndex": 4, "GlyphAdvance": 0}]}]}])"),
                    "Tags[0]", "DefineText (character 1): TextRecords[0]: glyph index 4 or advance 0 does not fit"},
        // A member build does not know is refused where it stands, however
        // deep, not left out of the movie.
        BadDocument{"MisspeltMember",
                    Doc(R"([{"TagName": "PlaceObject2", "PlaceFlagMove": false, "Depth": 1, "Matrx": {}}])"),
                    "Tags[0].Matrx", "no such field here"},
        BadDocument{"MemberOfASpriteControlTag",
                    Doc(R"([{"TagName": "DefineSprite", "SpriteID": 1, "FrameCount": 1,
                        "ControlTags": [{"TagName": "ShowFrame", "Depth": 2}, {"TagName": "End"}]}])"),
                    "Tags[0].ControlTags[0].Depth", "no such field here"},
        BadDocument{"MemberOfTheDocument", R"({"Signature": "FWS", "Version": 6, "FrameRate": 12, "Tag": [],
                        "FrameSize": {"Xmin": 0, "Xmax": 2000, "Ymin": 0, "Ymax": 1000}, "Tags": []})",
                    "Tag", "no such field here"},
        BadDocument{"FrameSizePast31Bits", R"({"Signature": "FWS", "Version": 6, "FrameRate": 12,
                        "FrameSize": {"Xmin": -2147483648, "Xmax": 2147483647, "Ymin": 0, "Ymax": 1}, "Tags": []})",
                    "FrameSize.Xmin", "-2147483648 twips"},
        // Bitmaps that no reader would take back.
        BadDocument{"LosslessDataInflatingPastItsPixels",
                    Doc(R"([{"TagName": "DefineBitsLossless", "CharacterID": 1, "BitmapFormat": 5,
                        "BitmapWidth": 1, "BitmapHeight": 1, "ZlibBitmapData": "eNpjYBgFo2AUjAQAAAPsAAE="}])"),
                    "Tags[0]", "DefineBitsLossless (character 1): as written, the record would not read back: the bitmap data inflates to more"},
        BadDocument{"ColourMappedWithoutData",
                    Doc(R"([{"TagName": "DefineBitsLossless", "CharacterID": 1, "BitmapFormat": 3,
                        "BitmapWidth": 10, "BitmapHeight": 10, "BitmapColorTableSize": 3, "ZlibBitmapData": ""}])"),
                    "Tags[0]", "DefineBitsLossless (character 1): the 0 bytes of bitmap data cannot inflate"},
        // A script given as source is compiled for the document's version;
        // its errors name the source's line and column.
        BadDocument{"SourceWithAnError",
                    Doc(R"([{"TagName": "DoAction", "Source": "trace(1;", "SourceName": "frame1.as"}])"),
                    "Tags[0].Source", "frame1.as:1:8: expected ')' after the arguments of the call to 'trace'"},
        BadDocument{"SourceBeyondTheVersion", Doc(R"([{"TagName": "DoAction", "Source": "try {} finally {}"}])"),
                    "Tags[0].Source", "Source:1:1: 'try' needs SWF version 7; this movie is version 6"},
        BadDocument{"SourceAndActions", Doc(R"([{"TagName": "DoAction", "Source": "stop();", "Actions": []}])"),
                    "Tags[0].Source", "give Source or Actions, not both"},
        BadDocument{"LosslessPastThePixelLimit",
                    Doc(R"([{"TagName": "DefineBitsLossless", "CharacterID": 1, "BitmapFormat": 5,
                        "BitmapWidth": 65535, "BitmapHeight": 65535, "ZlibBitmapData": "eJwDAAAAAAE="}])"),
                    "Tags[0]", "DefineBitsLossless (character 1): a 65535x65535 bitmap has 4294836225 pixels"}),
    [](const testing::TestParamInfo<BadDocument>& info) { return std::string(info.param.what); });

class BuildCommandTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("marblewick-build-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunBuild(args, out_, err_);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }

    std::filesystem::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(BuildCommandTest, WritesTheMovie) {
    const std::string input = Write("movie.json", Doc(R"([{"TagName": "ShowFrame"}])"));
    const std::string output = (dir_ / "movie.swf").string();
    ASSERT_EQ(Run({input, "--output", output}), 0) << err_.str();
    EXPECT_EQ(ToHex(ReadFile(output)), "46 57 53 06 17 00 00 00 60 00 3E 80 00 1F 40 00 0C 01 00 40 00 00 00");
}

// The members of a document besides its Tags, as text.
const std::string kHeaderMembers = R"("Signature": "FWS", "Version": 6, "FrameRate": 12,
        "FrameSize": {"Xmin": 0, "Xmax": 2000, "Ymin": 0, "Ymax": 1000})";

// The command reads a document a tag at a time: whatever the layout of the
// text (the members in any order, strings that hold brackets and quotes,
// escapes, an empty list, a sprite's tags within a tag), the movie is the one
// the whole document builds.
TEST_F(BuildCommandTest, ReadingATagAtATimeBuildsWhatTheWholeDocumentBuilds) {
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"as dump writes it", Doc(R"([{"TagName": "ShowFrame"}, {"TagName": "ShowFrame"}])")},
        {"Tags first", "{\"Tags\": [{\"TagName\": \"ShowFrame\"}], " + kHeaderMembers + "}"},
        {"no tags", "{" + kHeaderMembers + ", \"Tags\": []}"},
        {"a text of brackets, quotes and escapes",
         "{" + kHeaderMembers + R"(, "Tags": [{"TagName": "FrameLabel", "NamedAnchor": false, "Name": "[{\"]}\\ \u0041"},
                                      {"TagName": "ShowFrame"}]})"},
        {"spaces, tabs and line ends everywhere",
         "\r\n {\t" + kHeaderMembers + " ,\n \"Tags\"\t:\n[ {\"TagID\" : 1 } ,\r\n{ \"TagID\":1}\n]\n}\n\n"},
        {"tags within a tag",
         "{" + kHeaderMembers + R"(, "Tags": [{"TagName": "DefineSprite", "SpriteID": 1, "FrameCount": 1,
                                       "ControlTags": [{"TagName": "ShowFrame"}]}, {"TagName": "ShowFrame"}]})"},
        {"End given, in its long form",
         "{" + kHeaderMembers + R"(, "Tags": [{"TagName": "ShowFrame"}, {"TagID": 0, "HeaderSize": 6}]})"},
        {"offsets and sizes given", "{" + kHeaderMembers + R"(, "Tags": [{"TagName": "ShowFrame", "Offset": 19, "BodySize": 0},
                                                                {"TagName": "ShowFrame", "Offset": 21}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string output = (dir_ / "movie.swf").string();
        ASSERT_EQ(Run({Write("movie.json", c.Text), "--output", output}), 0) << err_.str();
        EXPECT_EQ(ToHex(ReadFile(output)), ToHex(BuildSwf(Json::parse(c.Text))));
    }
}

// What a document read a tag at a time gets wrong is told as the whole
// document's parse or build tells it: the place of text that is no JSON, a
// member given twice, a value given for a tag's place or size that differs
// from where it went (the deepest of several), End before the last tag.
TEST_F(BuildCommandTest, ReadingATagAtATimeTellsWhatTheWholeDocumentTells) {
    const struct {
        const char* Name;
        std::string Text;
        const char* Said;
    } cases[] = {
        {"a broken tag", "{" + kHeaderMembers + ",\n\"Tags\": [{\"TagName\": \"ShowFrame\"},\n {\"TagID\": tru}]}",
         "not JSON: parse error at line 4, column "},
        {"a list not closed", "{" + kHeaderMembers + ", \"Tags\": [{\"TagID\": 1}", "not JSON"},
        {"bytes after the document", "{" + kHeaderMembers + ", \"Tags\": []} x", "not JSON"},
        {"Tags twice, the last taken", "{" + kHeaderMembers + R"(, "Tags": [{"TagID": 1}], "Tags": [{"TagName": "Nothing"}]})",
         "Tags[0].TagName: "},
        {"a place given wrong", "{" + kHeaderMembers + R"(, "Tags": [{"TagID": 1}, {"TagID": 1, "Offset": 99}]})",
         "Tags[1].Offset: given as 99, but the movie written has 21"},
        {"End before the last", "{" + kHeaderMembers + R"(, "Tags": [{"TagID": 0}, {"TagID": 1}]})",
         "Tags[0].TagID: End comes last"},
        {"End with NoEndTag", "{" + kHeaderMembers + R"(, "NoEndTag": true, "Tags": [{"TagID": 1}, {"TagID": 0}]})",
         "NoEndTag: the Tags end with End"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string output = (dir_ / "movie.swf").string();
        EXPECT_EQ(Run({Write("movie.json", c.Text), "--output", output}), 1);
        EXPECT_NE(err_.str().find(c.Said), std::string::npos) << err_.str();
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// A document build cannot take leaves no file, and an older file as it was.
TEST_F(BuildCommandTest, BadInputExitsOneAndKeepsTheOldFile) {
    const std::string output = Write("movie.swf", "old");
    for (const std::string& text : {std::string("{not json"), Doc(R"([{"TagName": "Nothing"}])")}) {
        SCOPED_TRACE(text);
        const std::string input = Write("bad.json", text);
        EXPECT_EQ(Run({input, "--output", output}), 1);
        EXPECT_NE(err_.str().find("bad.json: "), std::string::npos) << err_.str();
        std::ifstream in(output);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
    EXPECT_EQ(Run({(dir_ / "missing.json").string(), "--output", (dir_ / "new.swf").string()}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new.swf"));
    EXPECT_EQ(Run({Write("x.json", "{}")}), 1);  // no --output
    EXPECT_NE(err_.str().find("usage"), std::string::npos);
}

TEST_F(BuildCommandTest, HelpShowsAnExample) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("\"TagName\": \"SetBackgroundColor\""), std::string::npos);
    EXPECT_NE(out_.str().find("LabelName"), std::string::npos);
}

// What is not a regular file is refused at once: a FIFO (which would block
// a read forever) and a folder as the input; a FIFO, a device or a folder
// as the output, which stays what it was.
TEST_F(BuildCommandTest, RefusesWhatIsNotARegularFile) {
    const std::string fifo = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string output = (dir_ / "movie.swf").string();
    EXPECT_EQ(Run({fifo, "--output", output}), 1);
    EXPECT_NE(err_.str().find("not a regular file"), std::string::npos) << err_.str();
    EXPECT_EQ(Run({dir_.string(), "--output", output}), 1);
    EXPECT_NE(err_.str().find("not a regular file"), std::string::npos) << err_.str();
    EXPECT_FALSE(std::filesystem::exists(output));

    const std::string input = Write("movie.json", Doc(R"([{"TagName": "ShowFrame"}])"));
    for (const std::string& target : {fifo, std::string("/dev/null"), dir_.string()}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Run({input, "--output", target}), 1);
        EXPECT_NE(err_.str().find("give the path of a regular file"), std::string::npos) << err_.str();
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A document nested deeper than any movie's description is refused before
// anything walks it: 100,000 levels inside a tag that gives both its fields
// and its Body once crashed the program.
TEST_F(BuildCommandTest, DeepNestingIsRefused) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Written as text: the test's own JSON would go as deep.
    const std::string input = Write("deep.json", R"({"Signature": "FWS", "Version": 6, "FrameRate": 12,
        "FrameSize": {"Xmin": 0, "Xmax": 2000, "Ymin": 0, "Ymax": 1000},
        "Tags": [{"TagName": "ShowFrame", "Body": "", "Deep": )" + deep + "}]}");
    EXPECT_EQ(Run({input, "--output", (dir_ / "movie.swf").string()}), 1);
    EXPECT_NE(err_.str().find("nested deeper than 64 levels"), std::string::npos) << err_.str();
    // Bytes after the document, a zero byte among them, are no JSON either.
    const std::string trailing = Write("trailing.json", Doc(R"([{"TagName": "ShowFrame"}])") + std::string(1, '\0') + "x");
    EXPECT_EQ(Run({trailing, "--output", (dir_ / "movie.swf").string()}), 1);
    EXPECT_NE(err_.str().find("not JSON"), std::string::npos) << err_.str();
    // A number no double holds is named in the parser's words, without its
    // library's tag.
    const std::string huge = Write("huge.json", R"({"Signature": "FWS", "Version": 6, "FrameRate": 1e400})");
    EXPECT_EQ(Run({huge, "--output", (dir_ / "movie.swf").string()}), 1);
    EXPECT_NE(err_.str().find("not JSON: line 1, column 49: number overflow parsing '1e400'"), std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find("json.exception"), std::string::npos) << err_.str();
    // Brackets inside a text are no nesting.
    const std::string brackets = Write("brackets.json", Doc(R"([{"TagName": "FrameLabel", "NamedAnchor": false, "Name": ")" +
                                                            std::string(100, '[') + R"(\"{"}])"));
    EXPECT_EQ(Run({brackets, "--output", (dir_ / "movie.swf").string()}), 0) << err_.str();
}

// A frame script given as source builds to the actions its compiler gives,
// which dump then shows as actions.
TEST(Build, SourceCompilesForTheDocumentsVersion) {
    const Json document = Document(R"([{"TagName": "DoAction", "Source": "var i = 0; while (i < 3) { i++; }"},
                                       {"TagName": "ShowFrame"}])");
    const std::vector<uint8_t> movie = BuildSwf(document);
    bool problems = false;
    const Json report = DumpSwf(movie, true, problems);
    EXPECT_FALSE(problems);
    const Json& actions = report["Tags"][0]["Actions"];
    ASSERT_TRUE(actions.is_array());
    EXPECT_EQ(actions[0]["ActionName"], "ConstantPool");
    EXPECT_EQ(actions[0]["Constants"], Json::array({"i"}));
    // The loop's end, where its If lands, is a label after the Jump back.
    EXPECT_EQ(actions[actions.size() - 2]["ActionName"], "Jump");
    EXPECT_TRUE(actions.back().contains("LabelName"));
}

// A clip action record takes its script as source too.
TEST(Build, ClipActionSourceCompiles) {
    const Json document = Document(R"([{"TagName": "DefineSprite", "SpriteID": 1, "FrameCount": 1,
                                        "ControlTags": [{"TagName": "ShowFrame"}]},
                                       {"TagName": "PlaceObject2", "PlaceFlagMove": false, "Depth": 1, "CharacterID": 1,
                                        "ClipActions": {"AllEventFlags": ["ClipEventLoad"], "ClipActionRecords": [
                                          {"EventFlags": ["ClipEventLoad"], "Source": "trace(\"loaded\");"}]}},
                                       {"TagName": "ShowFrame"}])");
    bool problems = false;
    const Json report = DumpSwf(BuildSwf(document), true, problems);
    EXPECT_FALSE(problems);
    const Json& actions = report["Tags"][1]["ClipActions"]["ClipActionRecords"][0]["Actions"];
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]["Values"][0]["Value"], "loaded");
    EXPECT_EQ(actions[1]["ActionName"], "Trace");
}

// A button condition takes its script as source too, and a button built
// from a document dumps to the same conditions.
TEST(Build, ButtonConditionSourceCompiles) {
    const Json document = Document(R"([{"TagName": "DefineButton2", "ButtonId": 2, "TrackAsMenu": false,
                                        "Characters": [{"ButtonStateUp": true, "ButtonStateOver": false,
                                          "ButtonStateDown": false, "ButtonStateHitTest": true, "CharacterID": 1,
                                          "PlaceDepth": 1, "PlaceMatrix": {"HasScale": false, "HasRotate": false,
                                          "TranslateX": 0, "TranslateY": 0},
                                          "ColorTransform": {"HasAdd": false, "HasMult": false, "HasAlpha": true}}],
                                        "Conditions": [{"CondIdleToOverUp": false, "CondOverUpToIdle": false,
                                          "CondOverUpToOverDown": false, "CondOverDownToOverUp": true,
                                          "CondOverDownToOutDown": false, "CondOutDownToOverDown": false,
                                          "CondOutDownToIdle": false, "CondIdleToOverDown": false,
                                          "CondOverDownToIdle": false, "CondKeyPress": 13,
                                          "Source": "trace(\"released\");"}]},
                                       {"TagName": "ShowFrame"}])");
    bool problems = false;
    const Json report = DumpSwf(BuildSwf(document), true, problems);
    EXPECT_FALSE(problems);
    const Json& condition = report["Tags"][0]["Conditions"][0];
    EXPECT_EQ(condition["CondOverDownToOverUp"], true);
    EXPECT_EQ(condition["CondKeyPress"], 13);
    ASSERT_EQ(condition["Actions"].size(), 2u);
    EXPECT_EQ(condition["Actions"][0]["Values"][0]["Value"], "released");
}

// A long list of small records builds in time in proportion to its length
// (the parse once took time in its square: minutes for 100,000 records).
TEST(Build, ManySmallRecords) {
    std::string tags = "[";
    for (int i = 0; i < 200000; ++i) tags += std::string(i ? "," : "") + R"({"TagID": 1})";
    tags += "]";
    const std::string text = R"({"Signature": "FWS", "Version": 6, "FrameRate": 12, "FrameCount": 1,
        "FrameSize": {"Xmin": 0, "Xmax": 2000, "Ymin": 0, "Ymax": 1000}, "Tags": )" + tags + "}";
    const std::vector<uint8_t> bytes = BuildSwf(ParseDocument({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    EXPECT_EQ(bytes.size(), 8 + 11 + 200000 * 2 + 2u);  // header, ShowFrames, End
}

// More frames than the header's 16-bit count can state are refused, not
// counted modulo 65536; a count given is written as given.
TEST(Build, MoreFramesThanTheCountHolds) {
    std::string tags = "[";
    for (int i = 0; i < 70000; ++i) tags += std::string(i ? "," : "") + R"({"TagID": 1})";
    tags += "]";
    try {
        BuildSwf(Document(tags));
        ADD_FAILURE() << "built";
    } catch (const FieldError& error) {
        EXPECT_EQ(error.Path, "Tags");
        EXPECT_EQ(error.Reason, "70000 frames; a movie's FrameCount states at most 65535");
    }
    Json given = Document(tags);
    given["FrameCount"] = 65535;
    EXPECT_NO_THROW(BuildSwf(given));
}

}  // namespace
}  // namespace marblewick
