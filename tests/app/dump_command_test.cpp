#include "app/dump_command.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/json_text.h"
#include <marblewick/platform/errors.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/sound_tags.h>
#include "test_support.h"

namespace marblewick {
namespace {

using test::Hex;

// A small movie: background, a label, two frames.
std::vector<uint8_t> SampleMovie(bool compressed) {
    TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
    movie.SetCompressed(compressed);
    movie.GetBackgroundColor().SetRGB(MakeRGB(1, 2, 3));
    movie.PendingFrameLabel = "first";
    movie.ShowFrame(2);
    movie.BuildBody();
    MemoryStream out;
    movie.SaveToStream(out);
    return out.Bytes();
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(compressBound(bytes.size()));
    uLongf size = out.size();
    EXPECT_EQ(compress(out.data(), &size, bytes.data(), bytes.size()), Z_OK);
    out.resize(size);
    return out;
}

TEST(Dump, CleanMovieListsEveryRecord) {
    for (const bool compressed : {false, true}) {
        bool problems = true;
        const Json report = DumpSwf(SampleMovie(compressed), true, problems);
        EXPECT_FALSE(problems);
        EXPECT_EQ(report["Signature"], compressed ? "CWS" : "FWS");
        EXPECT_EQ(report["FrameCount"], 2);
        ASSERT_EQ(report["Tags"].size(), 5u);
        EXPECT_EQ(report["Tags"][0]["TagName"], "SetBackgroundColor");
        EXPECT_EQ(report["Tags"][0]["Color"]["B"], 3);
        EXPECT_EQ(report["Tags"][1]["Name"], "first");
        EXPECT_EQ(report["Tags"][1]["NamedAnchor"], false);
        EXPECT_EQ(report["Tags"][4]["TagName"], "End");
    }
}

// A block shows its MP3 sample count and seek only after an MP3 stream head.
TEST(Dump, SoundBlocksAreReadAsTheirHeadSays) {
    TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
    const std::vector<uint8_t> data = {0xFF, 0xFB, 0x90, 0x64};
    for (const uint8_t format : {soundMP3, soundUncompressedLE}) {
        auto head = std::make_unique<TSWFSoundStreamHead2>();
        head->StreamSoundCompression = format;
        head->StreamSoundSampleCount = 1152;
        movie.AddObject(std::move(head));
        auto block = std::make_unique<TSWFSoundStreamBlock>();
        block->IsMP3 = format == soundMP3;
        block->SampleCount = 1152;
        block->SeekSamples = -5;
        block->SetData(data.data(), 4);
        movie.AddObject(std::move(block));
    }
    movie.BuildBody();
    MemoryStream out;
    movie.SaveToStream(out);
    bool problems = true;
    const Json report = DumpSwf(out.Bytes(), false, problems);
    EXPECT_FALSE(problems);
    const Json& tags = report["Tags"];
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0]["StreamSoundCompression"], 2);
    EXPECT_EQ(tags[0]["StreamSoundSampleCount"], 1152);
    EXPECT_EQ(tags[1]["SampleCount"], 1152);
    EXPECT_EQ(tags[1]["SeekSamples"], -5);
    EXPECT_EQ(tags[1]["DataSize"], 4);
    EXPECT_FALSE(tags[3].contains("SampleCount"));
    EXPECT_EQ(tags[3]["DataSize"], 4);
}

// Inputs that cannot be read at all: the dump stops with a FormatError.
TEST(Dump, FatalInputs) {
    const auto good = SampleMovie(false);
    auto corrupt = SampleMovie(true);
    corrupt[8] ^= 0xFF;  // the zlib header: corrupt from the first byte
    // (Corruption that zlib finds only past FileLength is not looked for:
    // nothing beyond FileLength is inflated.)
    auto truncatedZlib = SampleMovie(true);
    truncatedZlib.resize(truncatedZlib.size() - 6);
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        Hex("46 57"),
        Hex("58 57 53 06 10 00 00 00"),               // bad signature
        Hex("46 57 53 06 10 00 00 00"),               // no frame size
        {good.begin(), good.begin() + 14},            // header cut inside the RECT
        {good.begin(), good.begin() + 18},            // header cut inside the rate
        corrupt,
        truncatedZlib,
        Hex("43 57 53 06 20 00 00 00 78 9C"),         // zlib header only
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        bool problems = false;
        EXPECT_THROW(DumpSwf(cases[i], true, problems), FormatError) << "case " << i;
    }
}

// Malformed records: reported with tag code, offset and reason; the dump
// goes on where it can.
TEST(Dump, MalformedRecordsAreReported) {
    auto good = SampleMovie(false);
    const size_t body = 21;  // header size of the sample

    {  // a background colour body of 2 bytes, then the rest of the movie
        auto bytes = Hex("46 57 53 06 00 00 00 00  78 00 05 5F 00 00 0F A0 00  00 0C 01 00"
                         "  42 02 FF FF  40 00  00 00");
        bytes[4] = static_cast<uint8_t>(bytes.size());
        bool problems = false;
        const Json report = DumpSwf(bytes, true, problems);
        EXPECT_TRUE(problems);
        ASSERT_EQ(report["Tags"].size(), 3u);
        EXPECT_TRUE(report["Tags"][0].contains("Error"));
        EXPECT_EQ(report["Tags"][1]["TagName"], "ShowFrame");
        ASSERT_EQ(report["Errors"].size(), 1u);
        EXPECT_EQ(report["Errors"][0]["TagID"], 9);
        EXPECT_EQ(report["Errors"][0]["Offset"], body);
    }
    {  // a length past the end of the data
        auto bytes = good;
        bytes[body] = 0x7F;  // long header for SetBackgroundColor...
        bytes[body + 1] = 0x02;
        bytes.insert(bytes.begin() + body + 2, {0xFF, 0xFF, 0x00, 0x00});
        bool problems = false;
        const Json report = DumpSwf(bytes, true, problems);
        EXPECT_TRUE(problems);
        ASSERT_EQ(report["Errors"].size(), 1u);
        EXPECT_EQ(report["Errors"][0]["Offset"], body);
    }
    {  // body cut in the middle of a record, and a FileLength that lies
        auto bytes = good;
        bytes.resize(body + 3);
        bool problems = false;
        const Json report = DumpSwf(bytes, true, problems);
        EXPECT_TRUE(problems);
        EXPECT_FALSE(report["Notes"].empty());
        EXPECT_FALSE(report["Errors"].empty());
    }
    {  // compressed, with a FileLength far beyond the data
        auto plain = good;
        std::vector<uint8_t> bytes = {'C', 'W', 'S', 6, 0xFF, 0xFF, 0xFF, 0x7F};
        const auto packed = Deflated({plain.begin() + 8, plain.end()});
        bytes.insert(bytes.end(), packed.begin(), packed.end());
        bool problems = false;
        const Json report = DumpSwf(bytes, true, problems);
        EXPECT_TRUE(problems);
        EXPECT_EQ(report["Tags"].size(), 5u);
    }
    {  // compressed, with a FileLength shorter than the data
        auto plain = good;
        std::vector<uint8_t> bytes = {'C', 'W', 'S', 6, 30, 0, 0, 0};
        const auto packed = Deflated({plain.begin() + 8, plain.end()});
        bytes.insert(bytes.end(), packed.begin(), packed.end());
        bool problems = false;
        const Json report = DumpSwf(bytes, true, problems);
        EXPECT_TRUE(problems);
    }
}

// A removal of a depth where nothing stands is pointed out, with its
// place and frame, as a warning that leaves the movie clean; a removal of
// what was placed is not.
TEST(Dump, RemovalOfAnEmptyDepthIsAWarning) {
    auto bytes = Hex("46 57 53 06 00 00 00 00  78 00 05 5F 00 00 0F A0 00  00 0C 02 00"
                     "  40 00  02 07 03 00  85 06 02 01 00 01 00  02 07 01 00  40 00  00 00");
    bytes[4] = static_cast<uint8_t>(bytes.size());
    bool problems = true;
    const Json report = DumpSwf(bytes, true, problems);
    EXPECT_FALSE(problems);
    EXPECT_TRUE(report["Errors"].empty());
    ASSERT_EQ(report["Notes"].size(), 1u);
    EXPECT_EQ(report["Notes"][0], "warning: RemoveObject2 at offset 23 in frame 2 removes depth 3, where nothing stands");

    // A file of nothing but such removals: a hundred are listed, the rest counted.
    auto many = Hex("46 57 53 06 00 00 00 00  78 00 05 5F 00 00 0F A0 00  00 0C 00 00");  // no frames
    for (int i = 0; i < 1000; ++i) many.insert(many.end(), {0x02, 0x07, 0x03, 0x00});
    many.insert(many.end(), {0x00, 0x00});
    many[4] = static_cast<uint8_t>(many.size()), many[5] = static_cast<uint8_t>(many.size() >> 8);
    const Json crowded = DumpSwf(many, true, problems);
    EXPECT_FALSE(problems);
    ASSERT_EQ(crowded["Notes"].size(), 101u);
    EXPECT_EQ(crowded["Notes"][100], "warning: 900 more warnings like these");

    // A frame count other than the frames shown is a warning too.
    many[19] = 3;
    const Json counted = DumpSwf(many, true, problems);
    EXPECT_FALSE(problems);
    EXPECT_EQ(counted["Notes"].back(), "warning: FrameCount says 3 frames, the movie shows 0");
}

// Random bytes and every truncation of a good movie: an answer or a
// FormatError, never a crash.
TEST(Dump, SurvivesRandomAndTruncatedInput) {
    std::mt19937 random(12345);
    const auto good = SampleMovie(false);
    const auto packed = SampleMovie(true);
    auto survive = [](const std::vector<uint8_t>& bytes) {
        bool problems = false;
        try {
            DumpSwf(bytes, true, problems);
        } catch (const FormatError&) {
        }
    };
    for (size_t cut = 0; cut <= good.size(); ++cut) survive({good.begin(), good.begin() + cut});
    for (size_t cut = 0; cut <= packed.size(); ++cut) survive({packed.begin(), packed.begin() + cut});
    for (int round = 0; round < 2000; ++round) {
        auto bytes = (round % 2) ? good : packed;
        const int flips = 1 + round % 4;
        for (int f = 0; f < flips; ++f) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        survive(bytes);
        std::vector<uint8_t> noise(random() % 64);
        for (auto& b : noise) b = static_cast<uint8_t>(random());
        if (!noise.empty()) noise[0] = "FC"[round % 2];
        if (noise.size() > 2) noise[1] = 'W', noise[2] = 'S';
        survive(noise);
    }
}

class DumpCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("marblewick-dump-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunDump(args, out_, err_);
    }
    std::filesystem::path folder_;
    std::ostringstream out_, err_;
};

TEST_F(DumpCommandTest, ExitCodesAndMessages) {
    const auto good = Write("good.swf", SampleMovie(true));
    EXPECT_EQ(Run({good}), dumpClean);
    EXPECT_NE(out_.str().find("FrameLabel"), std::string::npos);
    EXPECT_EQ(Run({good, "--json"}), dumpClean);
    EXPECT_EQ(Json::parse(out_.str())["Tags"].size(), 5u);

    EXPECT_EQ(Run({Write("bad.swf", Hex("58 57 53 06"))}), dumpFatal);
    EXPECT_NE(err_.str().find("signature"), std::string::npos);
    EXPECT_EQ(Run({(folder_ / "missing.swf").string()}), dumpFatal);
    EXPECT_NE(err_.str().find("missing.swf"), std::string::npos);
    EXPECT_EQ(Run({folder_.string()}), dumpFatal);
    EXPECT_EQ(Run({}), dumpFatal);
    EXPECT_EQ(Run({"--bogus"}), dumpFatal);
    EXPECT_EQ(Run({"--help"}), 0);

    auto cut = SampleMovie(false);
    cut.resize(cut.size() - 4);
    EXPECT_EQ(Run({Write("cut.swf", cut), "--json"}), dumpWithProblems);
    EXPECT_FALSE(Json::parse(out_.str())["Notes"].empty());  // no End tag
}

// A hundred thousand records stream out as they are read, in both forms,
// and the JSON form is one document.
TEST_F(DumpCommandTest, ManyRecordsStreamOut) {
    auto bytes = SampleMovie(false);
    bytes.resize(bytes.size() - 2);  // without the End tag
    for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), {0x40, 0x00});
    bytes.insert(bytes.end(), {0x00, 0x00});
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    const auto path = Write("many.swf", bytes);
    EXPECT_EQ(Run({path, "--json"}), dumpClean);
    const Json report = Json::parse(out_.str());
    EXPECT_EQ(report["Tags"].size(), 100005u);
    EXPECT_EQ(report["File"], path);
    EXPECT_EQ(Run({path}), dumpClean);
    EXPECT_NE(out_.str().find("  [100004]: {Offset: "), std::string::npos);
}

// Long lists (shape records, actions, text entries, clip actions) are written
// entry by entry as the output goes: both forms must read exactly as the
// whole report does, on every kind of movie the library writes.
TEST_F(DumpCommandTest, StreamedListsReadAsTheWholeReport) {
    size_t movies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MARBLEWICK_SEED_MOVIES)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool problems = false;
        Json whole;
        try {
            whole = DumpSwf(bytes, true, problems);
        } catch (const FormatError&) {
            continue;  // the seeds include broken files
        }
        const int expected = problems ? dumpWithProblems : dumpClean;
        const auto path = entry.path().string();
        ASSERT_EQ(Run({path, "--json"}), expected);
        Json streamed = Json::parse(out_.str());
        EXPECT_EQ(streamed["File"], path);
        streamed.erase("File");
        EXPECT_EQ(streamed, whole);

        // The text form of the whole report, counting shape records.
        const Json counted = DumpSwf(bytes, false, problems);
        std::ostringstream text;
        text << "File: " << path << "\n";
        Json header = counted;
        header.erase("Tags");
        header.erase("Notes");
        header.erase("Errors");
        WriteJsonAsText(text, header);
        text << (counted["Tags"].empty() ? "Tags: (none)\n" : "Tags:\n");
        for (size_t i = 0; i < counted["Tags"].size(); ++i) {
            WriteJsonMemberAsText(text, "[" + std::to_string(i) + "]", counted["Tags"][i], 2);
        }
        WriteJsonAsText(text, Json{{"Notes", counted["Notes"]}, {"Errors", counted["Errors"]}});
        ASSERT_EQ(Run({path}), expected);
        EXPECT_EQ(out_.str(), text.str());
        ++movies;
    }
    EXPECT_GT(movies, 5u);
}

// The JSON writer writes what Json::dump(2) writes, stand-ins resolved.
TEST(JsonText, IndentedWriterMatchesDumpAndResolvesLazyLists) {
    const Json samples[] = {
        Json::parse(R"({"a": [], "b": {}, "c": [1, 2.5, "x\u00e9\"", null, true], "d": {"e": [{"f": []}]}})"),
        Json::array(), Json::object(), Json("text"), Json(-3),
    };
    for (const Json& sample : samples) {
        std::ostringstream out;
        WriteJsonIndented(out, sample, 0);
        EXPECT_EQ(out.str(), sample.dump(2));
    }
    LazyLists lists;
    const Json nested = DescribeList(&lists, 3, [&lists](size_t i) {
        return Json{{"Index", i}, {"Inner", DescribeList(&lists, i, [](size_t j) { return Json{{"J", j}}; })}};
    });
    const Json tag{{"Name", "t"}, {"List", nested}};
    const Json expanded = lists.Expand(tag);
    EXPECT_EQ(expanded["List"].size(), 3u);
    EXPECT_EQ(expanded["List"][2]["Inner"][1]["J"], 1);
    const Json whole = DescribeList(nullptr, 3, [](size_t i) {
        return Json{{"Index", i}, {"Inner", DescribeList(nullptr, i, [](size_t j) { return Json{{"J", j}}; })}};
    });
    EXPECT_EQ(expanded["List"], whole);
    std::ostringstream json, text, eager;
    WriteJsonIndented(json, tag, 0, &lists);
    EXPECT_EQ(json.str(), expanded.dump(2));
    WriteJsonAsText(text, tag, &lists);
    WriteJsonAsText(eager, expanded);
    EXPECT_EQ(text.str(), eager.str());
}

// A zlib stream that goes on past FileLength is inflated only that far.
TEST(Dump, CompressedDataPastFileLengthIsNotInflated) {
    const auto plain = SampleMovie(false);
    std::vector<uint8_t> body(plain.begin() + 8, plain.end());
    body.resize(body.size() + 50'000'000, 0);
    std::vector<uint8_t> bytes = {'C', 'W', 'S', 6};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(plain.size() >> (8 * i)));
    const auto packed = Deflated(body);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    bool problems = false;
    const Json report = DumpSwf(bytes, false, problems);
    EXPECT_TRUE(problems);
    EXPECT_EQ(report["Tags"].size(), 5u);
    ASSERT_EQ(report["Notes"].size(), 1u);
    EXPECT_NE(report["Notes"][0].get<std::string>().find("more than FileLength"), std::string::npos);
}

// A flood behind the End tag that FileLength owns up to is named, not
// inflated to its end: no player reads past End.
TEST(Dump, DataBehindTheEndTagIsNamedNotInflated) {
    const auto plain = SampleMovie(false);
    std::vector<uint8_t> body(plain.begin() + 8, plain.end());
    body.resize(body.size() + 50'000'000, 0);
    const uint64_t length = body.size() + 8;
    std::vector<uint8_t> bytes = {'C', 'W', 'S', 6};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    const auto packed = Deflated(body);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    bool problems = false;
    const Json report = DumpSwf(bytes, false, problems);
    EXPECT_EQ(report["Tags"].size(), 5u);
    ASSERT_EQ(report["Notes"].size(), 1u);
    EXPECT_EQ(report["Notes"][0], "more than 1048576 bytes follow the End tag (FileLength says " +
                                      std::to_string(length) + "); they are not read");
}

}  // namespace
}  // namespace marblewick
