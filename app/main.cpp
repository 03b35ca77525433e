// The marblewick command-line program.
#include <iostream>
#include <string>
#include <vector>

#include "app/build_command.h"
#include "app/demo_command.h"
#include "app/dump_command.h"
#include "app/script_command.h"
#include "app/example_command.h"
#include "app/extract_command.h"
#include "app/image_command.h"
#include "app/probe_command.h"
#include "app/sound_command.h"
#include "app/video_command.h"
#include "marblewick/version.h"
#include "platform/executable_path.h"

namespace {

// Printed to either output, depending on whether help was asked for. The text is not tied to the
// dispatch in main: a new command needs a line here and a branch there.
constexpr const char* kHelp =
    "usage: marblewick COMMAND [ARGS]\n"
    "\n"
    "Writes and reads SWF (Flash movie) files.\n"
    "\n"
    "Commands:\n"
    "  build INPUT.json --output OUT   a movie from the JSON dump --json prints\n"
    "  demo [--input FILE] ...    turn a UTF-16 text file into a movie showing the text\n"
    "  dump FILE.swf [--json]     print the header and every tag record of a movie\n"
    "  example [--output-dir DIR] build a small example movie, plain and compressed\n"
    "  extract INPUT --output DIR the pictures, sounds and texts of a movie as files\n"
    "  image INPUT --output OUT   a movie that shows a PNG or JPEG picture\n"
    "  probe FILE [--json]        print what the library sees in an MP3 or WAVE file\n"
    "  script INPUT.as --output OUT   a movie whose frame script is compiled ActionScript\n"
    "  serve [--port N] ...       the demo as a web page with the Ruffle player\n"
    "  sound INPUT --output OUT   a movie that plays an MP3 or WAVE file\n"
    "  video INPUT --output OUT   a movie that plays an FLV file's video and sound\n"
    "\n"
    "Run 'marblewick COMMAND --help' for the options of a command,\n"
    "'marblewick --version' for the version.\n";

}  // namespace

int main(int argc, char** argv) {
    // The program's own name is left out, so args[0] is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help that was asked for is a result: standard output, exit code 0. A call without arguments
    // is a mistake: the same text goes to standard error with exit code 1, so a script notices it.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << kHelp;
        return args.empty() ? 1 : 0;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        // The version is joined to the text at compile time, so the macro must be a string
        // literal.
        std::cout << "marblewick " MARBLEWICK_VERSION "\n";
        return 0;
    }
    const std::string command = args[0];
    // Each command sees only its own arguments; the copy in command keeps the name for the
    // comparisons and the message below. Names must match exactly, upper and lower case included,
    // and the number a command returns becomes the exit code.
    args.erase(args.begin());
    if (command == "build") return marblewick::RunBuild(args, std::cout, std::cerr);
    if (command == "demo") return marblewick::RunDemo(args, std::cout, std::cerr);
    if (command == "dump") return marblewick::RunDump(args, std::cout, std::cerr);
    if (command == "example") return marblewick::RunExample(args, std::cout, std::cerr);
    if (command == "script") return marblewick::RunScript(args, std::cout, std::cerr);
    if (command == "serve") {
        // The web server is a program of its own beside this one, so that
        // the other commands do not load its libraries.
        const std::string server = marblewick::ExecutableDirectory() + "marblewick-serve";
        // On success this process becomes the server and nothing below runs. Coming back at all
        // means that the start failed, hence the message and the 1 without a test. The name is
        // appended to the directory as it is, so the directory must end in its separator.
        const std::string reason = marblewick::ReplaceProcess(server, args);
        std::cerr << "marblewick serve: cannot start " << server << ": " << reason << "\n";
        return 1;
    }
    if (command == "image") return marblewick::RunImage(args, std::cout, std::cerr);
    if (command == "sound") return marblewick::RunSound(args, std::cout, std::cerr);
    if (command == "video") return marblewick::RunVideo(args, std::cout, std::cerr);
    if (command == "probe") return marblewick::RunProbe(args, std::cout, std::cerr);
    if (command == "extract") return marblewick::RunExtract(args, std::cout, std::cerr);
    // Reached only when no name matched. The help follows the message on standard error, which
    // keeps standard output empty for a program reading it.
    std::cerr << "marblewick: unknown command '" << command << "'\n\n" << kHelp;
    return 1;
}
