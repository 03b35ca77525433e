// Builds the movies the interoperability checks feed to independent tools,
// and writes what each was built with (header and tag list, in the field
// names of the dump command) to expected.json beside them.
//
// usage: make_movies OUTPUT_DIR
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "swf/movie/flash_movie.h"
#include "swf/tags/frame_tags.h"

namespace marblewick {
namespace {

using Json = nlohmann::ordered_json;

struct MovieCase {
    std::string name;
    TRect frame;
    float rate;
    // Fills the movie and appends the tags it expects to expected.
    std::function<void(TFlashMovie&, Json& expected)> fill;
};

void Background(TFlashMovie& movie, Json& tags, uint8_t r, uint8_t g, uint8_t b) {
    movie.GetBackgroundColor().SetRGB(MakeRGB(r, g, b));
    tags.push_back(Json{{"TagID", 9}, {"Color", {{"R", r}, {"G", g}, {"B", b}}}});
}

void Label(TFlashMovie& movie, Json& tags, const std::string& name, bool anchor) {
    auto label = std::make_unique<TSWFFrameLabel>(name);
    label->NamedAnchor = anchor;
    movie.AddObject(std::move(label));
    tags.push_back(Json{{"TagID", 43}, {"Name", name}, {"NamedAnchor", anchor}});
}

void Frames(TFlashMovie& movie, Json& tags, uint16_t count) {
    movie.ShowFrame(count);
    for (uint16_t i = 0; i < std::max<uint16_t>(count, 1); ++i) tags.push_back(Json{{"TagID", 1}});
}

std::vector<MovieCase> Cases() {
    return {
        {"empty", {0, 0, 11000, 8000}, 12.0f, [](TFlashMovie&, Json&) {}},
        {"background", {0, 0, 10000, 5000}, 24.0f,
         [](TFlashMovie& m, Json& t) {
             Background(m, t, 0xFF, 0x80, 0x00);
             Frames(m, t, 1);
         }},
        {"labels", {-200, -100, 4000, 3000}, 12.5f,
         [](TFlashMovie& m, Json& t) {
             Label(m, t, "plain", false);
             Frames(m, t, 1);
             Label(m, t, "anchor", true);
             Frames(m, t, 1);
             Label(m, t, "", false);
             Frames(m, t, 1);
         }},
        {"frames", {0, 0, 550, 400}, 30.0f,
         [](TFlashMovie& m, Json& t) {
             Background(m, t, 0, 0, 0);
             m.PendingFrameLabel = "pending";
             t.push_back(Json{{"TagID", 43}, {"Name", "pending"}, {"NamedAnchor", false}});
             Frames(m, t, 3);
             Frames(m, t, 0);
             Frames(m, t, 2);
         }},
    };
}

Json Rect(const TRect& r) {
    return Json{{"Xmin", std::min(r.Left, r.Right)},
                {"Xmax", std::max(r.Left, r.Right)},
                {"Ymin", std::min(r.Top, r.Bottom)},
                {"Ymax", std::max(r.Top, r.Bottom)}};
}

}  // namespace
}  // namespace marblewick

int main(int argc, char** argv) {
    using namespace marblewick;
    if (argc != 2) {
        std::cerr << "usage: make_movies OUTPUT_DIR\n";
        return 1;
    }
    const std::string folder = argv[1];
    Json movies = Json::array();
    for (const auto& c : Cases()) {
        for (const bool compressed : {false, true}) {
            TFlashMovie movie(c.frame.Left, c.frame.Top, c.frame.Right, c.frame.Bottom, c.rate);
            movie.SetCompressed(compressed);
            Json tags = Json::array();
            c.fill(movie, tags);
            movie.BuildBody();
            const std::string file = c.name + (compressed ? "-cws.swf" : ".swf");
            movie.SaveToFile(folder + "/" + file);
            movies.push_back(Json{{"File", file},
                                  {"Signature", compressed ? "CWS" : "FWS"},
                                  {"Version", movie.Version},
                                  {"FileLength", movie.FileLength},
                                  {"FrameSize", Rect(c.frame)},
                                  {"FrameRate", movie.GetFrameRate()},
                                  {"FrameCount", movie.FrameCount},
                                  {"Tags", tags}});
        }
    }
    std::ofstream(folder + "/expected.json") << movies.dump(2) << "\n";
    std::cout << "wrote " << movies.size() << " movies to " << folder << "\n";
    return 0;
}
