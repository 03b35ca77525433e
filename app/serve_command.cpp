#include "app/serve_command.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "app/command_line.h"
#include "app/extract_command.h"
#include "app/json_text.h"
#include "app/serve_page.h"
#include "app/unicode_demo.h"
#include <marblewick/platform/errors.h>
#include "platform/executable_path.h"
#include <marblewick/platform/file_stream.h>

namespace marblewick {
namespace {

// The Ruffle player's files: the environment's setting, else those installed
// with the program, else those of the build tree's set-up.
std::string DefaultRuffleDir() {
    // A variable that is set but empty counts as unset. The setting is returned without looking
    // into the folder; RunServe tests for ruffle.js afterwards.
    if (const char* setting = std::getenv("MARBLEWICK_RUFFLE_DIR"); setting && *setting) return setting;
    const std::string installed =
        std::filesystem::path(ExecutableDirectory() + "../" MARBLEWICK_DATA_DIR "/ruffle").lexically_normal().string();
    if (FileExists(installed + "/ruffle.js")) return installed;
    return MARBLEWICK_RUFFLE_DIR;
}

std::string Help() {
    // The default folder is worked out at each call, so the text shows what the present
    // environment gives, not a --ruffle-dir that came before --help.
    return "usage: marblewick serve [--port N] [--ruffle-dir DIR] [--input FILE] [--font-file FILE] [--face NAME]\n"
           "\n"
           "Serves the demo window as a web page on http://127.0.0.1:N/ (only on this\n"
           "machine): a \"Load Unicode\" button and a 500 x 250 Ruffle player. A click builds\n"
           "the movie of `marblewick demo` on the server and shows it in the player.\n"
           "\n"
           "http://127.0.0.1:N/assets shows the assets of a movie dropped or chosen in\n"
           "the page, as `marblewick extract` takes them out: pictures, shapes, sounds\n"
           "with a player, the movie itself for its video, fonts as sheets of their\n"
           "glyphs, texts and scripts, each with a link to download its file. Movies\n"
           "of up to 256 MiB are taken; the last 8 extractions are kept (in folders of\n"
           "the system's temporary folder, removed when serve ends, by Ctrl-C or\n"
           "SIGTERM too).\n"
           "\n"
           "  --port N          the port (default 8080; 0 picks a free one)\n"
           "  --ruffle-dir DIR  the Ruffle player's files (default: the environment\n"
           "                    variable MARBLEWICK_RUFFLE_DIR, else the ones installed\n"
           "                    with the program under ../" MARBLEWICK_DATA_DIR "/ruffle, else\n"
           "                    the set-up's in the source tree); now " +
           DefaultRuffleDir() +
           "\n"
           "  --input, --font-file, --face   as for `marblewick demo`\n"
           "  --help            show this help\n";
}

std::string ContentType(const std::string& name) {
    auto ends = [&](const char* suffix) {
        const std::string s(suffix);
        // The size test comes first because the subtraction would wrap for a name shorter than the
        // suffix. For "a.js" and ".js" the comparison starts at 4 - 3 = 1. Case counts, so "A.PNG"
        // gets the general binary type at the end.
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".wasm")) return "application/wasm";
    if (ends(".js")) return "text/javascript";
    if (ends(".map") || ends(".json")) return "application/json";
    if (ends(".png")) return "image/png";
    if (ends(".jpg")) return "image/jpeg";
    if (ends(".gif")) return "image/gif";
    if (ends(".svg")) return "image/svg+xml";
    if (ends(".mp3")) return "audio/mpeg";
    if (ends(".wav")) return "audio/wav";
    if (ends(".flv")) return "video/x-flv";
    if (ends(".ttf")) return "font/ttf";
    if (ends(".txt")) return "text/plain; charset=utf-8";
    if (ends(".swf")) return "application/x-shockwave-flash";
    return "application/octet-stream";
}

// The extractions of movies sent to the asset view, each in a folder of its
// own (the movie as movie.swf, its assets under files/); beyond the last
// kKept the oldest is removed, and all are when serve ends.
class ExtractionStore {
public:
    static constexpr size_t kKept = 8;
    // No lock is needed, since the server is not listening when the store is destroyed.
    ~ExtractionStore() {
        for (const auto& [id, dir] : dirs_) Remove(dir);
    }
    // A new empty folder and its number.
    std::pair<int, std::string> Add() {
        // mkdtemp replaces the six X characters in this buffer with a unique ending and creates
        // the folder, so pattern holds the real path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "marblewick-assets-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw StreamError("cannot make a temporary folder for the extraction");
        std::lock_guard lock(mutex_);
        const int id = ++next_;
        dirs_[id] = pattern;
        // The map is ordered by number and the numbers only grow, so begin() is the oldest. Adding
        // number 9 deletes folder 1.
        while (dirs_.size() > kKept) {
            Remove(dirs_.begin()->second);
            dirs_.erase(dirs_.begin());
        }
        return {id, pattern};
    }
    std::optional<std::string> Dir(int id) {
        std::lock_guard lock(mutex_);
        const auto found = dirs_.find(id);
        // The path is copied out under the lock, so the caller's string stays valid when a later
        // Add drops the entry, though the folder itself is then deleted.
        return found == dirs_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    static void Remove(const std::string& dir) {
        // With an error code passed in, a filesystem error is not thrown. This matters in the
        // destructor, where an escaping exception would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::mutex mutex_;
    std::map<int, std::string> dirs_;
    int next_ = 0;
};

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int port = 8080;
    std::string ruffleDir = DefaultRuffleDir();
    UnicodeDemoOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << Help();
            return 0;
        }
        std::string portText;
        // ok stays false when neither the demo options, --ruffle-dir nor --port accepts the
        // argument, or when the port is outside 0 to 65535.
        bool ok = TakeDemoOption(args, i, options) || (arg == "--ruffle-dir" && TakeValue(args, i, ruffleDir));
        if (!ok && arg == "--port" && TakeValue(args, i, portText)) {
            try {
                port = std::stoi(portText);
                ok = port >= 0 && port <= 65535;
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            err << "marblewick serve: unexpected argument " << arg << "\n\n" << Help();
            return 1;
        }
    }
    if (!FileExists(ruffleDir + "/ruffle.js")) {
        err << "marblewick serve: no Ruffle player in " << ruffleDir << " (run the set-up, or give --ruffle-dir)\n";
        return 1;
    }
    options.OutputPath = DefaultDemoOutputPath();

    httplib::Server server;
    std::mutex building;  // the glyph import serves one build at a time
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kServePage, "text/html; charset=utf-8");
    });
    // Only plain file names of the player's folder; nothing else of the disk.
    const std::regex fileName("[A-Za-z0-9_.-]+");
    server.Get(R"(/ruffle/([^/]+))", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        // fileName lets dots through, so ".." needs a refusal of its own; "ruffle.js" passes both
        // tests.
        if (!std::regex_match(name, fileName) || name.find("..") != std::string::npos ||
            !FileExists(ruffleDir + "/" + name)) {
            response.status = 404;
            return;
        }
        try {
            response.set_content(ReadText(ruffleDir + "/" + name), ContentType(name).c_str());
        } catch (const StreamError&) {
            response.status = 404;
        }
    });
    server.Get("/movie/UnicodeDemo.swf", [&](const httplib::Request&, httplib::Response& response) {
        try {
            response.set_content(ReadText(options.OutputPath), "application/x-shockwave-flash");
            response.set_header("Cache-Control", "no-store");
        } catch (const StreamError&) {
            response.status = 404;
        }
    });
    // The asset view: a movie sent to /extract is taken apart as `extract`
    // does, and its files are served from /asset/N/FILE.
    ExtractionStore extractions;
    // The limit is 268435456 bytes and is set on the server, so it holds for the bodies of all
    // routes.
    server.set_payload_max_length(size_t{256} << 20);
    server.Get("/assets", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kAssetsPage, "text/html; charset=utf-8");
    });
    server.Post("/extract", [&](const httplib::Request& request, httplib::Response& response) {
        Json answer;
        try {
            // The folder is added before the movie is read, so a movie that fails to extract also
            // takes one of the eight places.
            const auto [id, dir] = extractions.Add();
            const std::string movie = dir + "/movie.swf";
            ReplaceFile(movie, [&request](ByteStream& out) { out.Write(request.body.data(), request.body.size()); });
            const ExtractReport report = ExtractMovie(movie, dir + "/files", {});
            answer["base"] = "/asset/" + std::to_string(id) + "/";
            answer["movie"] = "/asset/" + std::to_string(id) + "/movie.swf";
            answer["manifest"] = report.Manifest;
        } catch (const Error& error) {
            answer["error"] = error.what();
            response.status = 400;
        } catch (const std::exception& error) {
            answer["error"] = error.what();
            response.status = 500;
        }
        // Names and messages may hold bytes that are not UTF-8. The replace handler puts U+FFFD in
        // their place, where the default would throw.
        response.set_content(answer.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    });
    // At most nine digits keeps stoi within a 32-bit int: 999999999 is below 2147483647.
    server.Get(R"(/asset/(\d{1,9})/([^/]+))", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[2];
        const std::optional<std::string> dir = extractions.Dir(std::stoi(request.matches[1]));
        // The uploaded movie lies beside files/, so its name is mapped apart from the assets. The
        // path is only put together here; the disk is not consulted until the name has passed the
        // tests that follow.
        const std::string path = !dir ? "" : name == "movie.swf" ? *dir + "/movie.swf" : *dir + "/files/" + name;
        if (!dir || !std::regex_match(name, fileName) || name.find("..") != std::string::npos || !IsRegularFile(path)) {
            response.status = 404;
            return;
        }
        try {
            response.set_content(ReadText(path), ContentType(name).c_str());
            // The content comes from a movie the user sent, so the browser is told to keep to the
            // stated type rather than guess another.
            response.set_header("X-Content-Type-Options", "nosniff");
        } catch (const StreamError&) {
            response.status = 404;
        }
    });
    server.Post("/load", [&](const httplib::Request&, httplib::Response& response) {
        Json answer;
        try {
            std::lock_guard lock(building);
            const UnicodeDemoResult result = BuildUnicodeDemo(options);
            const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            // The changing number makes each address new to the browser, which then fetches the
            // latest build. The route matches on the path alone, so the query does not affect it.
            answer["movie"] = "/movie/UnicodeDemo.swf?build=" + std::to_string(stamp);
            answer["summary"] = std::to_string(result.TextUnits) + " UTF-16 code units, " +
                                std::to_string(result.Glyphs) + " glyphs from \"" + result.FaceUsed + "\"" +
                                (result.InputTooShort ? " (the input is shorter than two bytes: empty text)" : "");
        } catch (const std::exception& error) {
            answer["error"] = error.what();
            response.status = 500;
        }
        response.set_content(answer.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    });

    // Binding is separate from listening so that the port can be printed before the call that
    // blocks. With --port 0 the library returns the port it picked; a failure shows as a negative
    // number either way.
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        err << "marblewick serve: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    out << "serving on http://127.0.0.1:" << bound << "/" << std::endl;
    // SIGINT and SIGTERM stop the server, so that the extraction folders
    // are removed on the way out: the signals are blocked in every thread
    // and taken by one that waits for them.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit the mask, so this has to come before the watcher and the server's
    // workers are started. A stop signal then stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    std::atomic<bool> stopped{false};
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Set before stop(), so that the main thread sees it once listening ends and sends no
        // further signal.
        stopped = true;
        server.stop();
    });
    const bool served = server.listen_after_bind();
    // Listening can also end without a signal. The watcher would then still sit in sigwait, and
    // join() would not return.
    if (!stopped) pthread_kill(watcher.native_handle(), SIGTERM);  // wakes the watcher
    watcher.join();
    // The caller's mask comes back only after the join, when no thread is waiting for these
    // signals any more.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return served || stopped ? 0 : 1;
}

}  // namespace marblewick
