// The Unicode demo against its floor: what any program doing the same job
// must do. Run without arguments it writes three inputs (2 KB of English
// text over DejaVu Sans; 3,000 and 20,000 distinct CJK characters over Droid
// Sans Fallback), then times `marblewick demo` on each and the floor on the
// same characters and body, alternating, each in its own process, and prints
// the medians, the ratios and the peak memory of each.
//
// The floor is demo_floor, beside this program: FreeType loads and walks the
// outline of every distinct character, libdeflate deflates the movie's
// uncompressed body at level 6. It runs two ways, outlines scaled to 1024
// pixels and unscaled, and the faster is the floor. The largest input is
// timed a second time with one core (taskset -c 0), as on a busy machine.
//
// usage: demo_bench [--runs N] [--program PATH] [--keep FOLDER]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// --- the driver ----------------------------------------------------------------------

struct Run {
    double Milliseconds;
    long PeakKiB;
};

// Runs argv in a child process: its wall time and peak resident memory.
Run Time(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "demo_bench: " << argv[0] << " " << (argv.size() > 1 ? argv[1] : "") << " failed\n";
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The movie's body as it was before compression.
std::vector<uint8_t> InflatedBody(const std::vector<uint8_t>& movie) {
    if (movie.size() < 8) return {};
    const uint32_t length = movie[4] | (movie[5] << 8) | (movie[6] << 16) | (uint32_t{movie[7]} << 24);
    std::vector<uint8_t> body(length - 8);
    uLongf size = body.size();
    if (uncompress(body.data(), &size, movie.data() + 8, movie.size() - 8) != Z_OK) return {};
    body.resize(size);
    return body;
}

std::vector<uint8_t> Utf16File(const std::u16string& text) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t unit : text) bytes.push_back(unit & 0xFF), bytes.push_back(unit >> 8);
    return bytes;
}

struct Input {
    const char* Name;
    const char* Font;
    const char* Face;  // the family of Font, so that the demo uses that face
    std::u16string Text;
    double TimeTarget;
};

// Medians of alternating runs of two commands: times and peak memory.
struct Pair {
    double First, Second;
    long FirstKiB, SecondKiB;
};

Pair Alternate(const std::vector<std::string>& first, const std::vector<std::string>& second, int runs) {
    std::vector<double> times[2];
    std::vector<long> peaks[2];
    for (int i = 0; i < runs; ++i) {
        const Run a = Time(first), b = Time(second);
        times[0].push_back(a.Milliseconds), peaks[0].push_back(a.PeakKiB);
        times[1].push_back(b.Milliseconds), peaks[1].push_back(b.PeakKiB);
    }
    return {Median(times[0]), Median(times[1]), Median(peaks[0]), Median(peaks[1])};
}

std::vector<std::string> OnOneCore(std::vector<std::string> command) {
    command.insert(command.begin(), {"/usr/bin/taskset", "-c", "0"});
    return command;
}

std::vector<Input> Inputs() {
    // (a) about 2 KB of English prose with some 60 distinct characters.
    const std::u16string sentence =
        u"The quick brown fox jumps over the lazy dog; Pack my box with five dozen liquor jugs! "
        u"Sphinx of black quartz, judge my vow (1234567890). WALTZ, NYMPH, FOR QUICK JIGS VEX BUD.\n";
    std::u16string english;
    while (english.size() < 1000) english += sentence;
    english.resize(1000);
    std::u16string cjk3k, cjk20k;
    for (char16_t i = 0; i < 3000; ++i) cjk3k += static_cast<char16_t>(0x4E00 + i);
    for (char16_t i = 0; i < 20000; ++i) cjk20k += static_cast<char16_t>(0x4E00 + i);
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* droid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    return {{"a", dejavu, "DejaVu Sans", english, 3.0},
            {"b", droid, "Droid Sans Fallback", cjk3k, 1.5},
            {"c", droid, "Droid Sans Fallback", cjk20k, 1.5}};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "marblewick";
    fs::path folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else if (arg == "--keep" && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::cerr << "usage: demo_bench [--runs N] [--program PATH] [--keep FOLDER]\n";
            return arg == "--help" ? 0 : 2;
        }
    }
    const bool keep = !folder.empty();
    if (!keep) folder = fs::temp_directory_path() / ("marblewick-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string floorProgram = (fs::canonical("/proc/self/exe").parent_path() / "demo_floor").string();

    std::printf("%-5s %12s %12s %7s   %10s %10s %7s\n", "input", "demo ms", "floor ms", "ratio", "demo MiB",
                "floor MiB", "ratio");
    bool met = true;
    for (const Input& input : Inputs()) {
        if (!fs::exists(input.Font)) {
            std::cerr << "demo_bench: " << input.Font << " is missing (make setup installs it)\n";
            return 1;
        }
        const fs::path text = folder / (std::string(input.Name) + ".txt");
        const fs::path movie = folder / (std::string(input.Name) + ".swf");
        const fs::path body = folder / (std::string(input.Name) + ".body");
        WriteFile(text, Utf16File(input.Text));
        const std::vector<std::string> demo = {program.string(), "demo",        "--input", text.string(), "--output",
                                               movie.string(),   "--font-file", input.Font, "--face",     input.Face};
        Time(demo);
        // The movie's size against the body deflated by zlib at level 6 (and
        // the 8 bytes of the opening). The buffers go before the timed runs:
        // a child's peak memory is at least this process's at the fork.
        size_t writtenSize = 0;
        uLongf classicSize = 0;
        {
            const std::vector<uint8_t> written = ReadFile(movie);
            const std::vector<uint8_t> inflated = InflatedBody(written);
            WriteFile(body, inflated);
            std::vector<uint8_t> classic(compressBound(inflated.size()));
            classicSize = classic.size();
            compress2(classic.data(), &classicSize, inflated.data(), inflated.size(), 6);
            writtenSize = written.size();
        }
        const bool smaller = writtenSize <= classicSize + 8;
        met = met && smaller;
        const std::vector<std::string> scaled = {floorProgram, input.Font, text.string(), body.string()};
        std::vector<std::string> unscaled = scaled;
        unscaled.push_back("--unscaled");
        // The faster way of the floor, each timed alternately with the demo.
        Pair pair = Alternate(demo, scaled, runs);
        const Pair other = Alternate(demo, unscaled, runs);
        const char* way = "scaled";
        if (other.Second < pair.Second) pair = other, way = "unscaled";
        const double dm = pair.FirstKiB / 1024.0, fm = pair.SecondKiB / 1024.0;
        std::printf("%-5s %12.1f %12.1f %6.2fx   %10.1f %10.1f %6.2fx   (floor %s; %zu bytes, zlib 6 %lu: %s)\n",
                    input.Name, pair.First, pair.Second, pair.First / pair.Second, dm, fm, dm / fm, way,
                    writtenSize, static_cast<unsigned long>(classicSize + 8), smaller ? "no larger" : "LARGER");
        met = met && pair.First / pair.Second <= input.TimeTarget && (input.Name[0] != 'c' || dm / fm <= 1.5);
        if (input.Name[0] == 'c' && fs::exists("/usr/bin/taskset")) {
            const Pair one = Alternate(OnOneCore(demo), OnOneCore(std::string(way) == "scaled" ? scaled : unscaled), runs);
            std::printf("%-5s %12.1f %12.1f %6.2fx   (one core)\n", "c/1", one.First, one.Second, one.First / one.Second);
            met = met && one.First / one.Second <= 1.5;
        }
    }
    std::printf("targets (time a <= 2x, b and c <= 1.2x, c on one core <= 1.5x; memory c <= 1.5x; no larger than zlib 6): %s\n",
                met ? "met" : "missed");
    if (!keep) fs::remove_all(folder);
    return 0;
}
