#include "app/serve_command.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>

#include "app/command_line.h"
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
    if (const char* setting = std::getenv("MARBLEWICK_RUFFLE_DIR"); setting && *setting) return setting;
    const std::string installed =
        std::filesystem::path(ExecutableDirectory() + "../" MARBLEWICK_DATA_DIR "/ruffle").lexically_normal().string();
    if (FileExists(installed + "/ruffle.js")) return installed;
    return MARBLEWICK_RUFFLE_DIR;
}

std::string Help() {
    return "usage: marblewick serve [--port N] [--ruffle-dir DIR] [--input FILE] [--font-file FILE] [--face NAME]\n"
           "\n"
           "Serves the demo window as a web page on http://127.0.0.1:N/ (only on this\n"
           "machine): a \"Load Unicode\" button and a 500 x 250 Ruffle player. A click builds\n"
           "the movie of `marblewick demo` on the server and shows it in the player.\n"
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
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (ends(".wasm")) return "application/wasm";
    if (ends(".js")) return "text/javascript";
    if (ends(".map") || ends(".json")) return "application/json";
    return "application/octet-stream";
}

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
    server.Post("/load", [&](const httplib::Request&, httplib::Response& response) {
        Json answer;
        try {
            std::lock_guard lock(building);
            const UnicodeDemoResult result = BuildUnicodeDemo(options);
            const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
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

    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        err << "marblewick serve: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    out << "serving on http://127.0.0.1:" << bound << "/" << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}

}  // namespace marblewick
