/*
 * Reports what several independent readers make of one sound file, as JSON or as text. The command
 * line gives one path, which is opened once to find out early whether it can be read; each reader
 * then gets the path and reads the file for itself. Their results gather in one ordered document,
 * so sections print in the order in which they are assigned. A value that cannot be computed
 * becomes null and leaves its reason in a shared list of notes, which is added last.
 */
#include "app/command_line.h"
#include "app/probe_command.h"

#include <sys/stat.h>

#include <marblewick/platform/errors.h>
#include <marblewick/platform/file_stream.h>
#include <marblewick/swf/audio/id3_tags.h>
#include <marblewick/swf/audio/mpeg_audio.h>
#include <marblewick/swf/audio/wave_reader.h>

namespace marblewick {
namespace {

constexpr const char* kProbeHelp =
    "usage: marblewick probe FILE [--json]\n"
    "\n"
    "Prints what the library sees in a sound file: the ID3v1 and ID3v2 tags, the\n"
    "MPEG audio analysis (first frame and its decoded header, VBR header, bit rate,\n"
    "sample rate, total frames, duration) and the WAVE reader's fields. The WAVE\n"
    "reader takes files named .wav as RIFF WAVE and files named .mp3 as MPEG audio;\n"
    "for other names its fields stay 0.\n"
    "\n"
    "  --json    print one JSON document instead of text\n"
    "  --help    show this help\n"
    "\n"
    "Exit codes: 0 the file was read; 1 it could not be (missing, not a regular\n"
    "file, unreadable).\n";

// For fields of fixed size, which need not end in a zero byte: the size bounds the read, and the
// text is then cut at the first zero. The bytes 41 42 00 00 give "AB"; four letters without a zero
// are all kept.
std::string Chars(const char* bytes, size_t size) {
    std::string text(bytes, size);
    if (const auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return AnsiForJson(text);
}

template <size_t N>
const char* Name(const std::array<const char*, N>& table, size_t index) {
    // The index comes from the file's data, so one beyond the table gives a word instead of a read
    // past its end.
    return index < N ? table[index] : "Unknown";
}

Json DescribeFrame(const TFrameData& f) {
    // Four bytes of two digits and three spaces make 11 characters, and the closing zero fills the
    // twelfth. Showing another byte needs three more.
    char hex[12];
    std::snprintf(hex, sizeof hex, "%02X %02X %02X %02X", f.Data[0], f.Data[1], f.Data[2], f.Data[3]);
    return Json{{"Found", f.Found},
                {"Position", f.Position},
                {"FrameBytes", f.FrameBytes},
                {"ZeroSideInfo", f.ZeroSideInfo},
                {"Data", hex},
                {"VersionID", f.VersionID},
                {"Version", Name(VersionNames, f.VersionID)},
                {"LayerID", f.LayerID},
                {"Layer", Name(LayerNames, f.LayerID)},
                {"ProtectionBit", f.ProtectionBit},
                {"BitRateID", f.BitRateID},
                {"SampleRateID", f.SampleRateID},
                {"PaddingBit", f.PaddingBit},
                {"PrivateBit", f.PrivateBit},
                {"ModeID", f.ModeID},
                {"Mode", Name(ModeNames, f.ModeID)},
                {"ModeExtensionID", f.ModeExtensionID},
                {"CopyrightBit", f.CopyrightBit},
                {"OriginalBit", f.OriginalBit},
                {"EmphasisID", f.EmphasisID},
                {"Emphasis", Name(EmphasisNames, f.EmphasisID)}};
}

// A derived value, or null with the reason when the data makes it impossible.
template <typename Compute>
Json Derived(Compute compute, Json& notes) {
    // The computation runs inside the try, so it has to be passed in as a function and not as a
    // finished value. Only arithmetic errors turn into a note; any other exception goes on to the
    // caller.
    try {
        return compute();
    } catch (const ArithmeticError& error) {
        notes.push_back(error.what());
        return nullptr;
    }
}

}  // namespace

Json ProbeSound(const std::string& path) {
    Json report;
    // Made a list at once, so that a report without notes shows an empty list and not null.
    Json notes = Json::array();
    report["File"] = path;

    TID3v1 id3v1;
    // A failed read does not end the report: the result is recorded as Read, and the fields are
    // written as the reader left them. The same holds for the two readers below.
    const bool v1Read = id3v1.ReadFromFile(path);
    report["ID3v1"] = Json{{"Read", v1Read},
                           {"Exists", id3v1.Exists},
                           {"VersionID", id3v1.VersionID},
                           {"Title", AnsiForJson(id3v1.Title)},
                           {"Artist", AnsiForJson(id3v1.Artist)},
                           {"Album", AnsiForJson(id3v1.Album)},
                           {"Year", AnsiForJson(id3v1.Year)},
                           {"Comment", AnsiForJson(id3v1.Comment)},
                           {"Track", id3v1.Track},
                           {"GenreID", id3v1.GenreID},
                           {"Genre", GenreName(id3v1.GenreID)}};
    TID3v2 id3v2;
    const bool v2Read = id3v2.ReadFromFile(path);
    report["ID3v2"] = Json{{"Read", v2Read},
                           {"Exists", id3v2.Exists},
                           {"VersionID", id3v2.VersionID},
                           {"TagSize", id3v2.TagSize},
                           {"Title", AnsiForJson(id3v2.Title)},
                           {"Artist", AnsiForJson(id3v2.Artist)},
                           {"Album", AnsiForJson(id3v2.Album)},
                           {"Track", id3v2.Track},
                           {"Year", AnsiForJson(id3v2.Year)},
                           {"Genre", AnsiForJson(id3v2.Genre)},
                           {"Comment", AnsiForJson(id3v2.Comment)}};

    TMPEGaudio mpeg;
    const bool mpegRead = mpeg.ReadFromFile(path);
    Json analysis{{"Read", mpegRead}, {"FileLength", mpeg.FileLength}, {"WaveHeader", mpeg.WaveHeader}};
    analysis["FirstFrame"] = DescribeFrame(mpeg.FirstFrame);
    // The numbers 4 and 8 are the sizes of the two character fields and must not exceed what the
    // arrays hold.
    analysis["VBR"] = Json{{"Found", mpeg.VBR.Found},
                           {"ID", Chars(mpeg.VBR.ID.data(), 4)},
                           {"Frames", mpeg.VBR.Frames},
                           {"Bytes", mpeg.VBR.Bytes},
                           {"Scale", mpeg.VBR.Scale},
                           {"VendorID", Chars(mpeg.VBR.VendorID.data(), 8)}};
    // Each figure is guarded on its own, so one that fails leaves the others in the report. The
    // sample rate is read without a guard.
    analysis["BitRate"] = Derived([&] { return Json(mpeg.BitRate()); }, notes);
    analysis["SampleRate"] = mpeg.SampleRate();
    analysis["TotalFrames"] = Derived([&] { return Json(mpeg.TotalFrames()); }, notes);
    analysis["Duration"] = Derived([&] { return Json(mpeg.Duration()); }, notes);
    report["MPEGaudio"] = analysis;

    report["WaveReader"] = Derived(
        [&] {
            // Built inside the guarded function because the constructor already reads the file: if
            // it fails with an arithmetic error, this whole section becomes null and the rest of
            // the report stays.
            const TWaveReader wave(path);
            return Json{{"FormatTag", wave.FormatTag},
                        {"Channels", wave.Channels},
                        {"SamplesPerSec", wave.SamplesPerSec},
                        {"BitsPerSample", wave.BitsPerSample},
                        {"SampleCount", wave.SampleCount},
                        {"FmtOffset", wave.FmtOffset},
                        {"FmtSize", wave.FmtSize},
                        {"DataOffset", wave.DataOffset},
                        {"DataSize", wave.DataSize},
                        {"MPEGSamplesPerFrame", wave.MPEGSamplesPerFrame},
                        {"MPEGFrameSize", wave.MPEGFrameSize},
                        {"MPEGFrameCount", wave.MPEGFrameCount},
                        {"BitRate", wave.BitRate},
                        {"Duration", wave.Duration}};
        },
        notes);
    // Copied in only now, after the last guarded value; a note added later would not show.
    report["Notes"] = notes;
    return report;
}

int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::string path;
    // Arguments are taken from left to right and the first decisive one wins: --help after a file
    // still prints the help, but after an unknown option it is not reached.
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << kProbeHelp;
            return 0;
        }
        if (arg == "--json") {
            json = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone dash ends up here as well, so it does not stand for standard input.
            err << "marblewick probe: unknown option " << arg << "\n" << kProbeHelp;
            return 1;
        } else if (path.empty()) {
            path = arg;
        } else {
            err << "marblewick probe: one file at a time\n";
            return 1;
        }
    }
    if (path.empty()) {
        // Also reached when the only name given is an empty string.
        err << kProbeHelp;
        return 1;
    }
    try {
        // The stream is dropped at once; only the exception matters. ProbeSound would otherwise go
        // on past failed reads and record them as Read false.
        FileStream::OpenRead(path);  // a clear message for a missing or unreadable file
        // The report is complete before any of it is written, so an error on the way leaves the
        // output empty.
        const Json report = ProbeSound(path);
        if (json) {
            // The path is in the report as it was typed and need not be valid UTF-8. With the
            // replace handler dump puts a replacement character there, where by default it would
            // throw.
            out << report.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        } else {
            WriteJsonAsText(out, report);
        }
        return 0;
    } catch (const Error& error) {
        err << ErrorLine("probe", path, error);
    }
    return 1;
}

}  // namespace marblewick
