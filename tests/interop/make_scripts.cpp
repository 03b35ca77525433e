// Builds movies whose frame scripts use every kind of action the library
// writes (push of every type, loops through If and Jump markers, nested
// functions, a constant pool, Try/catch/finally, With, registers), and
// writes what each was built with to expected.json beside them: the actions
// of each script as dump names them (without the markers, and without the
// numbers the markers give), and the trace lines the scripts must print.
//
// usage: make_scripts OUTPUT_DIR
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <string>

#include "app/action_fields.h"
#include <marblewick/swf/actions/block_actions.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/navigation_actions.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/actions/push_action.h>
#include <marblewick/swf/actions/simple_actions.h>
#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/flash_text.h>
#include <marblewick/swf/movie/place_object.h>

namespace marblewick {
namespace {

// Builds a script in order, with markers put where the next action goes.
class Script {
public:
    explicit Script(TSWFActionList& list) : list_(list) {}

    template <typename Action, typename... Args>
    Action& Add(Args&&... args) {
        auto action = std::make_unique<Action>(std::forward<Args>(args)...);
        Action& added = *action;
        list_.push_back(std::move(action));
        return added;
    }
    TSWFActionPush& Push(const TPushValue& value) {
        auto& push = Add<TSWFActionPush>();
        push.AddValue(value);
        return push;
    }
    TSWFActionPush& Push(const char* text) { return Push(TPushValue(std::string(text))); }
    TSWFActionPush& Push(int value) { return Push(TPushValue(int64_t{value})); }
    void Trace(const TPushValue& value) {
        Push(value);
        Add<TSWFActionTrace>();
    }
    void Var(const char* name) {
        Push(name);
        Add<TSWFActionGetVariable>();
    }
    // The marker of ref, placed here: before the next action.
    void Mark(TSWFMarkerRef& ref, bool backward) { InsertMarker(list_, list_.size(), ref, backward); }
    // A backward marker must stand before its branch exists: a stand-in ref
    // whose marker is placed here and then handed to the branch.
    TSWFOffsetMarker* MarkHere() {
        auto holder = std::make_unique<TSWFMarkerRef>();
        TSWFOffsetMarker* marker = &InsertMarker(list_, list_.size(), *holder, true);
        holders_.push_back(std::move(holder));
        return marker;
    }

private:
    TSWFActionList& list_;
    std::vector<std::unique_ptr<TSWFMarkerRef>> holders_;
};

// Everything the library's actions can do, traced line by line.
std::vector<std::string> Constructs(TSWFActionList& list) {
    Script s(list);
    s.Add<TSWFActionConstantPool>().Constants = {"total", "i", "obj"};

    // A value of every push type.
    s.Trace("text");
    s.Trace(1.5f);
    s.Trace(0.1);
    s.Trace(42);
    s.Trace(true);
    s.Trace("FlashVar_null");
    s.Trace("FlashVar_undefined");
    s.Add<TSWFActionPush>().AddValue(int64_t{0}, pushConstant8);
    s.Add<TSWFActionTrace>();
    s.Add<TSWFActionPush>().AddValue(int64_t{1}, pushConstant16);
    s.Add<TSWFActionTrace>();

    // total = 0; for (i = 0; i < 5; i++) total += i;
    for (const char* name : {"total", "i"}) {
        s.Push(name).AddValue(int64_t{0});
        s.Add<TSWFActionSetVariable>();
    }
    TSWFOffsetMarker* top = s.MarkHere();
    s.Var("i");
    s.Push(5);
    s.Add<TSWFActionLess2>();
    s.Add<TSWFActionNot>();
    auto& exit = s.Add<TSWFActionIf>();
    s.Push("total");
    s.Var("total");
    s.Var("i");
    s.Add<TSWFActionAdd2>();
    s.Add<TSWFActionSetVariable>();
    s.Push("i");
    s.Var("i");
    s.Add<TSWFActionIncrement>();
    s.Add<TSWFActionSetVariable>();
    s.Add<TSWFActionJump>().Marker.Refer(top);
    s.Mark(exit.Marker, false);
    s.Var("total");
    s.Add<TSWFActionTrace>();

    // function sq(n) { return n * n; }
    auto& square = s.Add<TSWFActionDefineFunction>();
    square.FunctionName = "sq";
    square.Params = {"n"};
    s.Var("n");
    s.Var("n");
    s.Add<TSWFActionMultiply>();
    s.Add<TSWFActionReturn>();
    s.Mark(square.Marker, false);

    // function f(a, b) { function add(x, y) { return x + y; } return add(a, sq(b)); }
    // with a and b in registers 1 and 2.
    auto& f = s.Add<TSWFActionDefineFunction2>();
    f.FunctionName = "f";
    f.RegisterCount = 3;
    f.SuppressThis = f.SuppressArguments = f.SuppressSuper = true;
    f.AddParameter("a", 1);
    f.AddParameter("b", 2);
    auto& add = s.Add<TSWFActionDefineFunction>();
    add.FunctionName = "add";
    add.Params = {"x", "y"};
    s.Var("x");
    s.Var("y");
    s.Add<TSWFActionAdd2>();
    s.Add<TSWFActionReturn>();
    s.Mark(add.Marker, false);
    s.Add<TSWFActionPush>().AddValue(int64_t{2}, pushRegister);
    s.Push(1);
    s.Push("sq");
    s.Add<TSWFActionCallFunction>();
    s.Add<TSWFActionPush>().AddValue(int64_t{1}, pushRegister);
    s.Push(2);
    s.Push("add");
    s.Add<TSWFActionCallFunction>();
    s.Add<TSWFActionReturn>();
    s.Mark(f.Marker, false);
    auto& call = s.Push(3);
    call.AddValue(int64_t{2});
    call.AddValue(int64_t{2});
    call.AddValue("f");
    s.Add<TSWFActionCallFunction>();
    s.Add<TSWFActionTrace>();

    // A frame register.
    s.Push(7);
    s.Add<TSWFActionStoreRegister>(1);
    s.Add<TSWFActionPop>();
    s.Add<TSWFActionPush>().AddValue(int64_t{1}, pushRegister);
    s.Add<TSWFActionTrace>();

    // try { throw "boom"; } catch (e) { trace("caught " + e); } finally { trace("finally"); }
    auto& block = s.Add<TSWFActionTry>();
    block.CatchBlock = block.FinallyBlock = true;
    block.CatchName = "e";
    s.Push("boom");
    s.Add<TSWFActionThrow>();
    s.Mark(block.TryMarker, false);
    s.Push("caught ");
    s.Var("e");
    s.Add<TSWFActionAdd2>();
    s.Add<TSWFActionTrace>();
    s.Mark(block.CatchMarker, false);
    s.Trace("finally");
    s.Mark(block.FinallyMarker, false);

    // obj = new Object(); obj.x = 5; with (obj) { trace(x); }
    s.Add<TSWFActionPush>().AddValue(int64_t{2}, pushConstant8);
    s.Push(0);
    s.Push("Object");
    s.Add<TSWFActionNewObject>();
    s.Add<TSWFActionSetVariable>();
    s.Var("obj");
    s.Push("x");
    s.Push(5);
    s.Add<TSWFActionSetMember>();
    s.Var("obj");
    auto& with = s.Add<TSWFActionWith>();
    s.Var("x");
    s.Add<TSWFActionTrace>();
    s.Mark(with.Marker, false);

    s.Trace("done");
    s.Add<TSWFActionStop>();
    return {"text", "1.5", "0.1", "42", "true", "null", "undefined", "total", "i", "10", "11", "7",
            "caught boom", "finally", "5", "done"};
}

// The actions as dump shows them, less the markers and the numbers markers
// give, which the reader of the file sees as plain numbers.
Json Described(TSWFActionList& list, uint8_t version) {
    Json described = DescribeActions(list, version);
    Json out = Json::array();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->ActionCode == actionOffsetMarker) continue;
        Json entry = described[i];
        for (const auto& field : list[i]->MarkerFields()) {
            if (field.UseStored || !field.Ref->Peek()) continue;
            for (const char* key : {"BranchOffset", "CodeSize", "Size", "TrySize", "CatchSize", "FinallySize"}) {
                entry.erase(key);
            }
        }
        out.push_back(entry);
    }
    return out;
}

void Save(TFlashMovie& movie, const std::string& path) {
    movie.BuildBody();
    movie.SaveToFile(path);
}

}  // namespace
}  // namespace marblewick

int main(int argc, char** argv) {
    using namespace marblewick;
    if (argc != 2) {
        std::cerr << "usage: make_scripts OUTPUT_DIR\n";
        return 1;
    }
    const std::string dir = argv[1];
    Json expected = Json::array();
    try {
        for (const bool compressed : {false, true}) {
            TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
            movie.SetCompressed(compressed);
            TFlashActionScript* script = movie.AddActionScript();
            const auto traces = Constructs(script->Actions());
            movie.ShowFrame();
            const std::string file = compressed ? "constructs-compressed.swf" : "constructs.swf";
            Save(movie, dir + "/" + file);
            expected.push_back(Json{{"file", file},
                                    {"version", movie.Version},
                                    {"traces", traces},
                                    {"scripts", Json::array({Described(script->Actions(), movie.Version)})}});
        }

        // A script sets the variable of a text field, which then shows it.
        TFlashMovie movie(0, 0, 11000, 8000, 12.0f);
        movie.SetCompressed(true);
        TFlashFont* font = movie.AddFont();
        font->Name = "DejaVu Sans";
        font->Size = 400;
        font->DeviceFont = false;
        const std::string message = "Set by a script";
        font->AddAnsiText(message);
        TFlashText* field = movie.AddDynamicText("message", u"", 0xFF000000, font, 2000, 1200, 8000, 3800);
        movie.PlaceObject(field, 1);
        TFlashActionScript* script = movie.AddActionScript();
        Script s(script->Actions());
        s.Push("message").AddValue(message);
        s.Add<TSWFActionSetVariable>();
        s.Trace("text set");
        s.Add<TSWFActionStop>();
        movie.ShowFrame();
        Save(movie, dir + "/text-from-script.swf");
        expected.push_back(Json{{"file", "text-from-script.swf"},
                                {"version", movie.Version},
                                {"traces", {"text set"}},
                                {"scripts", Json::array({Described(script->Actions(), movie.Version)})},
                                {"inkInside", {{"left", 100}, {"top", 60}, {"right", 400}, {"bottom", 190}}}});

        {
            // Scripts compiled from source: a placed clip's handlers, and
            // the frame script (run after the clip's load).
            TFlashMovie compiled(0, 0, 11000, 8000, 12.0f);
            compiled.SetVersion(7);
            TFlashSprite* clip = compiled.AddSprite();
            clip->ShowFrame();
            TFlashPlaceObject* placed = compiled.PlaceObject(clip, 1);
            placed->PlaceObject.SetName("clip");
            placed->SetClipActions("onClipEvent(load) { trace(\"clip loaded \" + this._name); }\n"
                                   "onClipEvent(enterFrame) {\n"
                                   "    if (this.frames == undefined) this.frames = 0;\n"
                                   "    if (++this.frames == 2) trace(\"second frame\");\n"
                                   "}\n",
                                   "clip.as");
            TFlashActionScript* frame = compiled.AddActionScript("stop();", "frame.as");
            compiled.ShowFrame();
            Save(compiled, dir + "/compiled-clip-actions.swf");
            expected.push_back(Json{{"file", "compiled-clip-actions.swf"},
                                    {"version", compiled.Version},
                                    {"traces", {"clip loaded clip", "second frame"}},
                                    {"scripts", Json::array({Described(frame->Actions(), compiled.Version)})}});
        }
    } catch (const std::exception& error) {
        std::cerr << "make_scripts: " << error.what() << "\n";
        return 1;
    }
    std::ofstream(dir + "/expected.json") << expected.dump(2) << "\n";
    return 0;
}
