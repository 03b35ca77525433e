/*
 * Turns a parsed script into a flat list of actions for Flash's stack machine. Generator walks the
 * tree: a statement leaves the stack as it found it, and an expression leaves one value, which its
 * user consumes. Emitter collects the actions with numbered labels and at the end pools repeated
 * texts and turns labels into markers. An error is recorded and thrown as Abandon, which is caught
 * per statement so that later ones are still checked, but one problem is enough for an empty
 * result. The scope and loop stacks must match the code being generated, and register 0 is shared
 * for short-lived values.
 */
#include "swf/script/script_codegen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <marblewick/swf/actions/block_actions.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/navigation_actions.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/actions/push_action.h>
#include <marblewick/swf/actions/simple_actions.h>

namespace marblewick::script {
namespace {

// Stops generating at a construct with an error; the problem is recorded.
struct Abandon {};

// The longest text a script may push: a Push record's body holds 65,535
// bytes, its type byte and the text's zero among them.
constexpr size_t kMaxText = 65000;

// The register every piece of generated code may use for a moment: its
// value never outlives the few actions that store and read it.
constexpr uint8_t kScratch = 0;

// One flat list of actions with labels: a branch or block refers to a label,
// which becomes an offset marker where it is placed.
class Emitter {
public:
    // A label is an index into labelAt_, and -1 means not placed yet. Finish walks the labels in
    // order of position, so each label that something refers to must have been placed by then.
    int NewLabel() {
        labelAt_.push_back(-1);
        return static_cast<int>(labelAt_.size() - 1);
    }
    // A label stands before the next action to be emitted. Noting the place also stops the next
    // Push from joining the one before: a jump to the label would otherwise skip values that
    // belong after it.
    void Place(int label) {
        labelAt_[static_cast<size_t>(label)] = static_cast<int64_t>(actions_.size());
        lastLabelAt_ = actions_.size();
    }

    template <typename A, typename... Args>
    A& Emit(Args&&... args) {
        // The action lives on the heap, so the reference stays good while the list grows and when
        // the action is moved to the final list. Marker references and skip counts filled in later
        // depend on this.
        auto action = std::make_unique<A>(std::forward<Args>(args)...);
        A& ref = *action;
        actions_.push_back(std::move(action));
        return ref;
    }

    // A marker field of the last action emitted that lands on label.
    void Refer(TSWFMarkerRef& ref, int label) { refs_.push_back({&ref, label, actions_.size() - 1}); }

    // Refer takes the last action emitted as the source of the reference, so it has to be called
    // before anything else is emitted.
    void Jump(int label) { Refer(Emit<TSWFActionJump>().Marker, label); }
    void If(int label) { Refer(Emit<TSWFActionIf>().Marker, label); }

    // Pushes a value, into the Push before it when nothing lands between.
    void Push(const TPushValue& value, std::optional<uint8_t> type = std::nullopt) {
        TSWFActionPush* push = nullptr;
        // Values pushed in a row share one Push record, which saves a header for each. The cast
        // gives null when the last action is something else, and a new record is started.
        if (!actions_.empty() && lastLabelAt_ != actions_.size()) {
            push = dynamic_cast<TSWFActionPush*>(actions_.back().get());
        }
        if (!push) push = &Emit<TSWFActionPush>();
        // A register number and a plain integer are both int64_t here, so a register must state
        // its type; other values find theirs from what they hold.
        if (type) {
            push->AddValue(value, *type);
        } else {
            push->AddValue(value);
        }
    }
    void PushRegister(uint8_t reg) { Push(int64_t{reg}, pushRegister); }

    size_t Size() const { return actions_.size(); }
    // Keeps the next Push from joining the one before: a count of actions
    // ends here.
    void Fence() { lastLabelAt_ = actions_.size(); }

    // The list: a constant pool first (of the texts pushed more than once),
    // then the actions with their markers.
    TSWFActionList Finish(uint8_t version) {
        // Constant pools exist from version 5. Pooling comes before the markers are placed,
        // because it puts an action in front and moves all positions.
        if (version >= 5) Pool();
        // One pass: each marker goes in where its label stands.
        std::stable_sort(refs_.begin(), refs_.end(), [this](const Ref& a, const Ref& b) {
            return labelAt_[static_cast<size_t>(a.label)] < labelAt_[static_cast<size_t>(b.label)];
        });
        TSWFActionList list;
        list.reserve(actions_.size() + refs_.size());
        size_t next = 0;
        // The loop goes one past the last action, since a label may stand at the very end, as
        // after an if that closes the script.
        for (size_t i = 0; i <= actions_.size(); ++i) {
            for (; next < refs_.size() && labelAt_[static_cast<size_t>(refs_[next].label)] == static_cast<int64_t>(i); ++next) {
                const Ref& r = refs_[next];
                // The last argument tells whether the label stands at or before the action that
                // refers to it. A loop's jump at 5 back to a label at 0 gives true, an If at 2
                // leaving to 6 gives false. Two references to one label get a marker each.
                InsertMarker(list, list.size(), *r.ref, i <= r.from);
            }
            if (i < actions_.size()) list.push_back(std::move(actions_[i]));
        }
        actions_.clear();
        return list;
    }

private:
    struct Ref {
        TSWFMarkerRef* ref;
        int label;
        // Index of the referring action, by which Finish tells a backward reference from a forward
        // one.
        size_t from;
    };

    // Counts the texts of all pushes, picks those worth pooling, then rewrites the pushes to refer
    // to the pool by index.
    void Pool() {
        std::map<std::string, size_t> uses;
        for (const auto& action : actions_) {
            if (auto* push = dynamic_cast<TSWFActionPush*>(action.get())) {
                for (const auto& value : push->Values) {
                    if (value.ValueType == pushString) ++uses[std::get<std::string>(value.Value)];
                }
            }
        }
        // Texts pushed more than once, the most used first, as far as the
        // pool's 16-bit sizes go: a text pushed once is shorter in place.
        std::vector<std::pair<size_t, std::string>> ranked;
        for (auto& [text, count] : uses) {
            if (count > 1) ranked.emplace_back(count, text);
        }
        if (ranked.empty()) return;
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::map<std::string, size_t> index;
        auto pool = std::make_unique<TSWFActionConstantPool>();
        size_t bytes = 2;
        for (const auto& [count, text] : ranked) {
            // The count starts at 2 for the pool's own count field, and each text costs its length
            // and a closing zero. The limit of 60000 stays below what a 16-bit record length can
            // state. The first text that does not fit ends the pool, and the rest stay in their
            // pushes.
            if (pool->Constants.size() == 65535 || bytes + text.size() + 1 > 60000) break;
            bytes += text.size() + 1;
            index[text] = pool->Constants.size();
            pool->Constants.push_back(text);
        }
        for (auto& action : actions_) {
            auto* push = dynamic_cast<TSWFActionPush*>(action.get());
            if (!push) continue;
            // The values are taken out and put back in the same order, so the stack looks the same
            // when the script runs; only the way a text is stored changes.
            std::vector<TPushValueInfo> values = std::move(push->Values);
            push->Values.clear();
            for (auto& value : values) {
                const auto found = value.ValueType == pushString ? index.find(std::get<std::string>(value.Value)) : index.end();
                if (found == index.end()) {
                    push->Values.push_back(std::move(value));
                } else {
                    // The index takes one byte up to 255 and two from 256 on. Ranking by use gives
                    // the most used texts the short form.
                    push->AddValue(static_cast<int64_t>(found->second), found->second < 256 ? pushConstant8 : pushConstant16);
                }
            }
        }
        actions_.insert(actions_.begin(), std::move(pool));
        // The pool now stands at index 0, so each label and each source moves up by one; otherwise
        // markers would land one action early.
        for (auto& at : labelAt_) ++at;
        for (auto& r : refs_) ++r.from;
    }

    TSWFActionList actions_;
    std::vector<int64_t> labelAt_;
    std::vector<Ref> refs_;
    size_t lastLabelAt_ = SIZE_MAX;
};

// What a function (or the program) knows of its names.
struct Scope {
    // False for the program's own scope, where return is an error and for ... in with var sets an
    // ordinary variable.
    bool IsFunction = false;
    bool Registers = false;             // locals live in registers (DefineFunction2)
    std::map<std::string, uint8_t> Reg;  // by name (lower case below version 7)
    // Checked before the members of a class, so that a local or parameter hides a member of the
    // same name.
    std::set<std::string> Locals;       // declared with var or as parameters
};

// One entry for each loop or switch around the code being generated, the innermost last. The
// numbers are labels, so they can be used before their place is known.
struct Loop {
    int Break = -1;
    int Continue = -1;  // -1: a switch, which 'continue' passes through
    bool ForIn = false; // break leaves enumerated names on the stack to drop
};

// The names a tree refers to, for the analysis of a function.
struct Uses {
    // Analyse fills this from nested functions only. Those look names up as variables and cannot
    // see this function's registers, so a name found here must not live in one.
    std::set<std::string> Names;  // read or written
    bool This = false, Arguments = false, Super = false, Root = false, Parent = false, Global = false;
    bool WithOrEval = false;
};

class Generator {
public:
    Generator(uint8_t version, std::vector<CompileProblem>& problems) : version_(version), problems_(problems) {}

    TSWFActionList Run(const Program& program) {
        // The lowest scope stands for the program and stays on the stack to the end, so that
        // Current() has something to return outside functions too.
        scopes_.push_back(Scope{});
        Body(program.Body);
        // A statement given up halfway leaves labels unplaced: no list.
        if (!problems_.empty()) return {};
        return out_.Finish(version_);
    }

private:
    // --- problems -------------------------------------------------------------------
    template <typename Node>
    [[noreturn]] void Fail(const Node& at, const std::string& message) {
        // Actions already emitted for the statement stay in the list, perhaps with labels never
        // placed. That does no harm, because a recorded problem makes Run return an empty list.
        problems_.push_back({at.Line, at.Column, message});
        throw Abandon{};
    }
    template <typename Node>
    void Need(const Node& at, uint8_t version, const std::string& what) {
        // With 'try' needing 7, a movie of version 6 gets the error and one of version 7 or 8
        // passes.
        if (version_ < version) {
            Fail(at, what + " needs SWF version " + std::to_string(version) + "; this movie is version " +
                         std::to_string(version_));
        }
    }

    std::string Key(const std::string& name) const {
        // Names ignore case below version 7. The maps of registers, locals and members are filled
        // and searched with this form, so a name put in without it might not be found.
        if (version_ >= 7) return name;
        std::string key = name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
    bool Named(const std::string& name, const char* builtin) const { return Key(name) == Key(builtin); }

    Scope& Current() { return scopes_.back(); }
    const Scope& Current() const { return scopes_.back(); }
    // Looks in the current scope alone: a nested function has registers of its own and cannot
    // reach those of the function around it.
    std::optional<uint8_t> RegisterOf(const std::string& name) {
        const auto found = Current().Reg.find(Key(name));
        if (found == Current().Reg.end()) return std::nullopt;
        return found->second;
    }

    // --- statements -----------------------------------------------------------------
    void Body(const std::vector<std::unique_ptr<Stmt>>& body) {
        // Classes first, set up before any code runs; then function
        // declarations: a function can be called before its declaration.
        for (const Stmt* s : ClassOrder(body)) {
            // Each class has its own catch, so an error in one does not hide the errors in the
            // next.
            try {
                DefineClass(*s);
            } catch (const Abandon&) {
            }
        }
        for (const auto& s : body) Hoist(*s);
        for (const auto& s : body) {
            // A long run of errors is cut off between statements.
            if (problems_.size() >= kMaxCompileProblems) return;
            try {
                Statement(*s);
            } catch (const Abandon&) {
            }
        }
    }

    void Hoist(const Stmt& s) {
        // Only declarations directly in the list are defined early. One inside an inner block is
        // defined when that block is generated.
        if (s.Kind == StmtKind::FunctionDecl) {
            try {
                DefineFunction(*s.Fn, false);
            } catch (const Abandon&) {
            }
        }
    }

    // Used for blocks and switch cases. Apart from hoisted functions nothing is caught here, so an
    // error gives up the whole outer statement that Body is working on.
    void Statements(const std::vector<std::unique_ptr<Stmt>>& body) {
        for (const auto& s : body) Hoist(*s);
        for (const auto& s : body) Statement(*s);
    }

    void Statement(const Stmt& s) {
        switch (s.Kind) {
            case StmtKind::Empty:
            case StmtKind::FunctionDecl:  // hoisted
            case StmtKind::Class:         // set up first
                return;
            case StmtKind::Expression:
                Effect(*s.A);
                return;
            case StmtKind::Var:
                for (const auto& [name, value] : s.Vars) Var(name, value.get());
                return;
            case StmtKind::Block:
                Statements(s.Body);
                return;
            case StmtKind::If: {
                // The condition jumps to otherwise when false. The jump over the else part is only
                // needed when there is one; without it, otherwise serves as the end as well.
                const int otherwise = out_.NewLabel(), end = out_.NewLabel();
                Condition(*s.A, false, otherwise);
                Statement(*s.Then);
                if (s.Else) {
                    out_.Jump(end);
                    out_.Place(otherwise);
                    Statement(*s.Else);
                    out_.Place(end);
                } else {
                    out_.Place(otherwise);
                }
                return;
            }
            case StmtKind::While: {
                // 'continue' goes to the top, where the condition is tested again.
                const int top = out_.NewLabel(), end = out_.NewLabel();
                out_.Place(top);
                Condition(*s.A, false, end);
                LoopBody(*s.Then, {end, top, false});
                out_.Jump(top);
                out_.Place(end);
                return;
            }
            case StmtKind::DoWhile: {
                // 'continue' goes to next, just before the condition, and not to the top, which
                // would run the body again untested.
                const int top = out_.NewLabel(), next = out_.NewLabel(), end = out_.NewLabel();
                out_.Place(top);
                LoopBody(*s.Then, {end, next, false});
                out_.Place(next);
                Condition(*s.A, true, top);
                out_.Place(end);
                return;
            }
            case StmtKind::For: {
                if (s.Init) Statement(*s.Init);
                // The labels come after the start statement, so it runs once. 'continue' lands on
                // next, so the step still runs before the next test. With no condition there is no
                // way out here other than a break or return in the body.
                const int top = out_.NewLabel(), next = out_.NewLabel(), end = out_.NewLabel();
                out_.Place(top);
                if (s.A) Condition(*s.A, false, end);
                LoopBody(*s.Then, {end, next, false});
                out_.Place(next);
                if (s.C) Effect(*s.C);
                out_.Jump(top);
                out_.Place(end);
                return;
            }
            case StmtKind::ForIn:
                ForIn(s);
                return;
            case StmtKind::Break:
            case StmtKind::Continue:
                BreakOrContinue(s);
                return;
            case StmtKind::Return:
                if (!Current().IsFunction) Fail(s, "'return' outside a function");
                if (s.A) {
                    Value(*s.A);
                } else {
                    // The return action takes a value from the stack in any case, so a bare return
                    // supplies undefined.
                    out_.Push(std::monostate{});
                }
                // Returning from inside for ... in drops the names each
                // enumeration has not handed out, under the value.
                if (std::any_of(loops_.begin(), loops_.end(), [](const Loop& l) { return l.ForIn; })) {
                    // Storing to a register leaves the value on the stack, so the Pop is what
                    // uncovers the names below. Each enumeration has its own end mark and needs
                    // its own clearing. DropEnumeration does not use register 0, so the value
                    // survives until it is pushed back.
                    out_.Emit<TSWFActionStoreRegister>(kScratch);
                    out_.Emit<TSWFActionPop>();
                    for (const Loop& l : loops_) {
                        if (l.ForIn) DropEnumeration();
                    }
                    out_.PushRegister(kScratch);
                }
                out_.Emit<TSWFActionReturn>();
                return;
            case StmtKind::Switch:
                Switch(s);
                return;
            case StmtKind::Throw:
                Need(s, 7, "'throw'");
                Value(*s.A);
                out_.Emit<TSWFActionThrow>();
                return;
            case StmtKind::Try:
                Try(s);
                return;
            case StmtKind::With: {
                Value(*s.A);
                const int end = out_.NewLabel();
                auto& with = out_.Emit<TSWFActionWith>();
                // The block's extent is not known until the body has been generated; the marker
                // carries it.
                out_.Refer(with.Marker, end);
                Statement(*s.Then);
                out_.Place(end);
                return;
            }
            case StmtKind::TellTarget:
                // A literal target is stored in the action itself; any other expression is
                // evaluated, and its value taken from the stack.
                if (s.A->Kind == ExprKind::Text) {
                    out_.Emit<TSWFActionSetTarget>(s.A->Text);
                } else {
                    Value(*s.A);
                    out_.Emit<TSWFActionSetTarget2>();
                }
                Statement(*s.Then);
                out_.Emit<TSWFActionSetTarget>(std::string());
                return;
            case StmtKind::IfFrameLoaded: {
                // The wait skips the actions of the body (counted, not
                // measured) while the frame is not loaded.
                const Expr& frame = *s.A;
                // Points into an action on the heap, so it stays good while the body is emitted.
                // The count is written through it once the body is complete.
                uint8_t* skip = nullptr;
                if (frame.Kind == ExprKind::Number && frame.Number >= 1 && frame.Number <= 65536 &&
                    frame.Number == std::floor(frame.Number)) {
                    auto& wait = out_.Emit<TSWFActionWaitForFrame>();
                    // Scripts count frames from 1, the action from 0: frame 1 is stored as 0 and
                    // 65536 as 65535, the largest the field holds. Other numbers and expressions
                    // are worked out when the script runs.
                    wait.Frame = static_cast<uint16_t>(frame.Number - 1);
                    skip = &wait.SkipCount;
                } else {
                    Value(frame);
                    skip = &out_.Emit<TSWFActionWaitForFrame2>().SkipCount;
                }
                const size_t start = out_.Size();
                out_.Fence();
                Statement(*s.Then);
                // Without this, a value pushed after the body could join the body's last Push and
                // be skipped with it.
                out_.Fence();
                const size_t count = out_.Size() - start;
                if (count > 255) Fail(s, "the body of 'ifFrameLoaded' compiles to " + std::to_string(count) +
                                             " actions; its wait skips at most 255");
                *skip = static_cast<uint8_t>(count);
                return;
            }
        }
    }

    void LoopBody(const Stmt& body, Loop loop) {
        // The entry is removed on an error as well. Body goes on with the next statement, and a
        // loop left behind would accept a 'break' that stands outside any loop.
        loops_.push_back(loop);
        try {
            Statement(body);
        } catch (...) {
            loops_.pop_back();
            throw;
        }
        loops_.pop_back();
    }

    // Searches from the innermost entry outwards. 'break' takes the first one; 'continue' passes
    // over each switch, whose Continue is -1. A case body starts with the switch value already
    // popped, so leaving through a switch needs no clearing.
    void BreakOrContinue(const Stmt& s) {
        const bool isBreak = s.Kind == StmtKind::Break;
        for (auto loop = loops_.rbegin(); loop != loops_.rend(); ++loop) {
            if (isBreak) {
                out_.Jump(loop->Break);
                return;
            }
            if (loop->Continue >= 0) {
                // Leaving a for ... in for an outer loop's next round drops
                // the names it has not handed out.
                for (auto inner = loops_.rbegin(); inner != loop; ++inner) {
                    if (inner->ForIn) DropEnumeration();
                }
                out_.Jump(loop->Continue);
                return;
            }
        }
        Fail(s, isBreak ? "'break' outside a loop or switch" : "'continue' outside a loop");
    }

    // Pops names an enumeration left on the stack, up to its end mark.
    void DropEnumeration() {
        // Comparing uses up the name, so each round removes one. With "b", "a" and the null mark
        // on the stack, two rounds go back for more and the third finds null and falls through,
        // mark included. The mark must still be there, or values below it would be eaten.
        const int again = out_.NewLabel();
        out_.Place(again);
        out_.Push(TPushNull{});
        out_.Emit<TSWFActionEquals2>();
        out_.Emit<TSWFActionNot>();
        out_.If(again);
    }

    void ForIn(const Stmt& s) {
        if (version_ >= 6) {
            Value(*s.A);
            out_.Emit<TSWFActionEnumerate2>();
        } else if (s.A->Kind == ExprKind::Name) {
            // The older action takes the name of the variable, not the object itself, so only a
            // plain name can be enumerated below version 6.
            out_.Push(s.A->Text);
            out_.Emit<TSWFActionEnumerate>();
        } else {
            // Reached only below version 6, so this call reports the error in each case.
            Need(*s.A, 6, "'for ... in' over an expression that is not a name");
        }
        const int top = out_.NewLabel(), end = out_.NewLabel(), drop = out_.NewLabel();
        out_.Place(top);
        // The name goes to the register while its stack copy is compared with null. When the names
        // run out, the compare uses up the null mark itself, so the jump to end leaves nothing of
        // the enumeration behind.
        out_.Emit<TSWFActionStoreRegister>(kScratch);
        out_.Push(TPushNull{});
        out_.Emit<TSWFActionEquals2>();
        out_.If(end);
        // The name taken from the register into the variable.
        if (!s.Name.empty()) {
            if (s.DeclaresVar && Current().IsFunction) Declare(s.Name);
            AssignFrom(s.Name, [this] { out_.PushRegister(kScratch); }, s.DeclaresVar);
        } else {
            AssignTarget(*s.Target, [this] { out_.PushRegister(kScratch); }, false);
        }
        // 'break' goes to drop, because names may still be waiting on the stack. The normal end
        // jumps past that part, as its mark is already gone and the clearing loop would eat other
        // values.
        LoopBody(*s.Then, {drop, top, true});
        out_.Jump(top);
        out_.Place(drop);
        DropEnumeration();
        out_.Place(end);
    }

    void Switch(const Stmt& s) {
        // The value stays on the stack while the tests run, each comparing a duplicate of it.
        Value(*s.A);
        const int end = out_.NewLabel();
        std::vector<int> entry, body;
        int otherwise = -1;
        for (size_t i = 0; i < s.Cases.size(); ++i) {
            entry.push_back(out_.NewLabel());
            body.push_back(out_.NewLabel());
            const SwitchCase& c = s.Cases[i];
            if (!c.Test) {
                // The default case may stand anywhere. Its entry is only noted here, the remaining
                // tests are still made, and the jump to it comes after them.
                otherwise = entry.back();
                continue;
            }
            out_.Emit<TSWFActionPushDuplicate>();
            Value(*c.Test);
            // From version 6 a case matches by strict equality, so the text "1" does not match the
            // number 1; below that only the converting comparison is at hand.
            if (version_ >= 6) {
                out_.Emit<TSWFActionStrictEquals>();
            } else {
                out_.Emit<TSWFActionEquals2>();
            }
            out_.If(entry.back());
        }
        if (otherwise >= 0) {
            out_.Jump(otherwise);
        } else {
            // No case matched and there is no default, so the value is dropped here, as no case
            // entry will do it.
            out_.Emit<TSWFActionPop>();
            out_.Jump(end);
        }
        // 'break' leaves to end. The -1 sends a 'continue' inside a case on to the loop around the
        // switch.
        loops_.push_back({end, -1, false});
        try {
            for (size_t i = 0; i < s.Cases.size(); ++i) {
                // A case entered from its test drops the value; one entered
                // by falling through from the case before does not.
                if (i > 0) out_.Jump(body[i]);
                // A case has two ways in. From its test the value is still on the stack, so
                // control comes to entry and pops it. From the case above the value is long gone,
                // so the jump goes to body and misses the Pop, which would otherwise take
                // something that belongs to outer code.
                out_.Place(entry[i]);
                out_.Emit<TSWFActionPop>();
                out_.Place(body[i]);
                Statements(s.Cases[i].Body);
            }
        } catch (...) {
            loops_.pop_back();
            throw;
        }
        loops_.pop_back();
        out_.Place(end);
    }

    void Try(const Stmt& s) {
        Need(s, 7, "'try'");
        auto& action = out_.Emit<TSWFActionTry>();
        // The three blocks follow one another, and each marker tells where one ends. A missing
        // catch or finally leaves its label at the same spot as the one before, with nothing
        // referring to it.
        const int afterTry = out_.NewLabel(), afterCatch = out_.NewLabel(), afterFinally = out_.NewLabel();
        out_.Refer(action.TryMarker, afterTry);
        action.CatchBlock = s.Else != nullptr;
        action.FinallyBlock = s.Finally != nullptr;
        action.CatchName = s.Name;
        if (action.CatchBlock) out_.Refer(action.CatchMarker, afterCatch);
        if (action.FinallyBlock) out_.Refer(action.FinallyMarker, afterFinally);
        Statement(*s.Then);
        out_.Place(afterTry);
        if (s.Else) Statement(*s.Else);
        out_.Place(afterCatch);
        if (s.Finally) Statement(*s.Finally);
        out_.Place(afterFinally);
    }

    void Declare(const std::string& name) { Current().Locals.insert(Key(name)); }

    void Var(const std::string& name, const Expr* value) {
        if (const auto reg = RegisterOf(name)) {
            // Declaring a register local without a value emits nothing, so a repeated 'var x;'
            // keeps what x already holds.
            if (!value) return;
            Value(*value);
            out_.Emit<TSWFActionStoreRegister>(*reg);
            out_.Emit<TSWFActionPop>();
            return;
        }
        // The name has to lie below its value on the stack. Without a value the second form of the
        // action needs the name alone.
        out_.Push(name);
        if (value) {
            Value(*value);
            out_.Emit<TSWFActionDefineLocal>();
        } else {
            out_.Emit<TSWFActionDefineLocal2>();
        }
    }

    // --- functions ----------------------------------------------------------------
    using ExprVisit = std::function<void(const Expr&)>;
    using StmtVisit = std::function<void(const Stmt&)>;
    using FunctionVisit = std::function<void(const Function&)>;

    // Visits the statements and expressions of a tree; a function nested in
    // it goes to `function` instead of being entered.
    static void Visit(const Expr& e, const ExprVisit& expr, const FunctionVisit& function) {
        // A nested function is handed over whole and expr never sees it. The caller decides
        // whether to go in, as AllNames does, so one function's own use of this or arguments is
        // not mixed with another's.
        if (e.Kind == ExprKind::FunctionExpr) return function(*e.Fn);
        expr(e);
        for (const auto& item : e.Items) Visit(*item, expr, function);
    }
    static void Visit(const Stmt& s, const StmtVisit& stmt, const ExprVisit& expr, const FunctionVisit& function) {
        if (s.Kind == StmtKind::FunctionDecl) return function(*s.Fn);
        stmt(s);
        for (const auto* e : {s.A.get(), s.C.get(), s.Target.get()}) {
            if (e) Visit(*e, expr, function);
        }
        for (const auto& [name, value] : s.Vars) {
            if (value) Visit(*value, expr, function);
        }
        for (const auto* child : {s.Init.get(), s.Then.get(), s.Else.get(), s.Finally.get()}) {
            if (child) Visit(*child, stmt, expr, function);
        }
        for (const auto& b : s.Body) Visit(*b, stmt, expr, function);
        for (const auto& c : s.Cases) {
            if (c.Test) Visit(*c.Test, expr, function);
            for (const auto& b : c.Body) Visit(*b, stmt, expr, function);
        }
    }

    // Every name a function's tree refers to, its nested functions' included.
    void AllNames(const Function& fn, std::set<std::string>& names) const {
        // Calls itself for functions inside functions, so names are gathered at any depth.
        const FunctionVisit nested = [&](const Function& inner) { AllNames(inner, names); };
        for (const auto& s : fn.Body) {
            Visit(
                *s, [](const Stmt&) {},
                [&](const Expr& e) {
                    if (e.Kind == ExprKind::Name) names.insert(Key(e.Text));
                },
                nested);
        }
        // Parameters are included for caution: if one has the name of an outer local, that local
        // merely stays a variable instead of getting a register.
        for (const auto& p : fn.Params) names.insert(Key(p));
    }

    // What the function's own code (not its nested functions') uses, and
    // the names its nested functions refer to.
    Uses Analyse(const Function& fn) const {
        // Gathers what DefineFunction must know before it writes the function's record, as the
        // record comes ahead of the body.
        Uses uses;
        const FunctionVisit nested = [&](const Function& inner) { AllNames(inner, uses.Names); };
        for (const auto& s : fn.Body) {
            Visit(
                *s,
                [&](const Stmt& st) {
                    if (st.Kind == StmtKind::With) uses.WithOrEval = true;
                },
                [&](const Expr& e) {
                    if (e.Kind == ExprKind::This) uses.This = true;
                    if (e.Kind == ExprKind::Name) {
                        const std::string key = Key(e.Text);
                        uses.Arguments |= key == Key("arguments");
                        uses.Super |= key == Key("super");
                        uses.Root |= key == Key("_root");
                        uses.Parent |= key == Key("_parent");
                        uses.Global |= key == Key("_global");
                        // An unqualified member of the class is read on this.
                        const auto member = members_.find(key);
                        // An instance member named without 'this' is later read through it. If
                        // that went unnoticed here, the function would be marked as not needing
                        // 'this', and the read would fail. A static member goes through the class
                        // name and needs nothing.
                        if (member != members_.end() && !member->second) uses.This = true;
                    }
                    // eval can read any variable by a name made at run time, so the locals must
                    // stay findable by name.
                    if (e.Kind == ExprKind::Call && e.Items[0]->Kind == ExprKind::Name && Named(e.Items[0]->Text, "eval")) {
                        uses.WithOrEval = true;
                    }
                },
                nested);
        }
        return uses;
    }

    static void Declared(const Stmt& s, std::vector<std::string>& names);

    // Defines the function: its record, then its body, up to its marker.
    // A declaration (named) defines a variable; an expression leaves the
    // function on the stack.
    void DefineFunction(const Function& fn, bool expression, bool callSuper = false) {
        const int end = out_.NewLabel();
        Scope scope;
        scope.IsFunction = true;
        // Parameters and all declared variables are entered before the body is generated, so a
        // name used above its 'var' already counts as local.
        for (const auto& p : fn.Params) scope.Locals.insert(Key(p));
        std::vector<std::string> vars;
        for (const auto& s : fn.Body) Declared(*s, vars);
        for (const auto& v : vars) scope.Locals.insert(Key(v));
        const std::string name = expression ? std::string() : fn.Name;
        if (version_ >= 7) {
            Uses own = Analyse(fn);
            // The added super() call is not in the tree, so the analysis cannot see it. Without
            // this line, super would be suppressed in the very function that calls it.
            own.Super |= callSuper;
            auto& define = out_.Emit<TSWFActionDefineFunction2>();
            define.FunctionName = name;
            // Register 0 is kept for scratch values, so named ones start at 1.
            uint8_t next = 1;
            const auto preload = [&](bool used, bool& flag, bool& suppress, const char* key) {
                if (used) {
                    flag = true;
                    // The player fills these registers in a fixed order: this, arguments, super,
                    // _root, _parent, _global. The calls below must keep it. A function using this
                    // and _root gets them in 1 and 2, and its first register parameter in 3.
                    scope.Reg[key] = next++;
                } else {
                    suppress = true;
                }
            };
            // The last three have no suppress flag, so this stands in for it and is never read.
            bool none = false;
            preload(own.This, define.PreloadThis, define.SuppressThis, "this");
            preload(own.Arguments, define.PreloadArguments, define.SuppressArguments, "arguments");
            preload(own.Super, define.PreloadSuper, define.SuppressSuper, "super");
            preload(own.Root, define.PreloadRoot, none, "_root");
            preload(own.Parent, define.PreloadParent, none, "_parent");
            preload(own.Global, define.PreloadGlobal, none, "_global");
            // A local that a nested function reads stays a variable, as does
            // every local of a function that uses with or eval.
            scope.Registers = !own.WithOrEval;
            // The last test keeps a name from getting two registers: 'var a' in a function with a
            // parameter a goes on using the parameter's. The bound of 255 keeps the count, one
            // more than the highest register, within its byte.
            const auto inRegister = [&](const std::string& n) {
                return scope.Registers && !own.Names.count(Key(n)) && next < 255 && !scope.Reg.count(Key(n));
            };
            for (const auto& p : fn.Params) {
                if (inRegister(p)) {
                    scope.Reg[Key(p)] = next;
                    define.AddParameter(p, next++);
                } else {
                    // Register 0 in a parameter's entry means that it is passed as a variable
                    // under its name.
                    define.AddParameter(p, 0);
                }
            }
            for (const auto& v : vars) {
                if (inRegister(v)) scope.Reg[Key(v)] = next++;
            }
            // Counts register 0 as well: with the highest in use at 4, next is 5, and five
            // registers are set aside.
            define.RegisterCount = next;
            out_.Refer(define.Marker, end);
        } else {
            auto& define = out_.Emit<TSWFActionDefineFunction>();
            define.FunctionName = name;
            define.Params = fn.Params;
            out_.Refer(define.Marker, end);
        }
        scopes_.push_back(std::move(scope));
        // The outer loops are put away while the body is generated. Otherwise a 'break' in the
        // function could jump into its surroundings, and a 'return' would clear enumerations that
        // belong to other code.
        auto loops = std::move(loops_);
        loops_.clear();
        try {
            if (callSuper) {
                // super(): the constructor of the class extended, on this.
                out_.Push(int64_t{0});
                ReadName(fn, "super");
                // Given undefined as the method name, the action calls the object itself, which
                // here is the constructor behind super. Its result is dropped.
                out_.Push(std::monostate{});
                out_.Emit<TSWFActionCallMethod>();
                out_.Emit<TSWFActionPop>();
            }
            // Body deals with errors statement by statement, so a single function can report
            // several.
            Body(fn.Body);
        } catch (...) {
            scopes_.pop_back();
            loops_ = std::move(loops);
            throw;
        }
        scopes_.pop_back();
        loops_ = std::move(loops);
        out_.Place(end);
    }

    // --- classes --------------------------------------------------------------------
    static std::vector<std::string> Split(const std::string& dotted) {
        // Starts with one empty part, so the result is never empty and callers may take its last
        // element: "a.b.C" gives a, b and C.
        std::vector<std::string> parts(1);
        for (const char c : dotted) {
            if (c == '.') {
                parts.emplace_back();
            } else {
                parts.back() += c;
            }
        }
        return parts;
    }

    // Pushes _global, then its members down the first count parts of a path.
    void PushPath(const std::vector<std::string>& parts, size_t count) {
        // A count of 0 leaves _global itself. For a.b.C, a count of 2 gives the package object a.b
        // and 3 the class.
        out_.Push(std::string("_global"));
        out_.Emit<TSWFActionGetVariable>();
        for (size_t i = 0; i < count; ++i) {
            out_.Push(parts[i]);
            out_.Emit<TSWFActionGetMember>();
        }
    }

    static bool CallsSuper(const Function& fn) {
        for (const auto& st : fn.Body) {
            // 'super.method()' does not count, since what it calls is a member and not the name
            // super.
            if (st->Kind == StmtKind::Expression && st->A->Kind == ExprKind::Call &&
                st->A->Items[0]->Kind == ExprKind::Name && st->A->Items[0]->Text == "super") {
                return true;
            }
        }
        return false;
    }

    // The constructor on _global (in its packages), the class it extends,
    // its methods and variables on the prototype or the constructor, the
    // interfaces it implements, and the prototype's members hidden from
    // for ... in, as Flash's own compiler lays a class out.
    void DefineClass(const Stmt& s) {
        const ClassDef& c = *s.Class;
        Need(s, 6, std::string(c.Interface ? "an interface" : "a class"));
        if (!c.Extends.empty() && !c.Interface) Need(s, 7, "'extends'");
        if (!c.Implements.empty()) Need(s, 7, "'implements'");
        const std::vector<std::string> parts = Split(c.Name);
        const std::string& shortName = parts.back();
        // Packages: made where missing.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            // For a.b.C the first round tests _global.a and the second _global.a.b, so that a
            // package always exists before something is put in it. An existing package is left
            // alone, with the classes it already holds.
            const int have = out_.NewLabel();
            PushPath(parts, i + 1);
            out_.If(have);
            PushPath(parts, i);
            out_.Push(parts[i]);
            out_.Push(int64_t{0});
            out_.Push(std::string("Object"));
            out_.Emit<TSWFActionNewObject>();
            out_.Emit<TSWFActionSetMember>();
            out_.Place(have);
        }
        // The constructor, and what unqualified names in methods mean.
        const Function* constructor = nullptr;
        members_.clear();
        for (const ClassMember& m : c.Members) {
            // The constructor is the non-static function that bears the class's own name, without
            // its packages. All other members are noted, so that methods can use them unqualified.
            if (m.Fn && !m.Static && m.Name == shortName) {
                constructor = m.Fn.get();
            } else {
                members_[Key(m.Name)] = m.Static;
            }
        }
        className_ = c.Name;
        const bool extends = !c.Extends.empty() && !c.Interface;
        // Pushes the object that will hold the class. It stays on the stack under the name and the
        // function until SetMember takes all three.
        PushPath(parts, parts.size() - 1);
        out_.Push(shortName);
        if (constructor) {
            DefineFunction(*constructor, true, extends && !CallsSuper(*constructor));
        } else {
            // A class without a constructor gets an empty one at the position of the class, which
            // calls super() when the class extends another.
            Function empty;
            empty.Line = s.Line;
            empty.Column = s.Column;
            DefineFunction(empty, true, extends);
        }
        out_.Emit<TSWFActionSetMember>();
        if (extends) {
            // The Extends action gives the constructor a new prototype object, so it must run
            // before the methods below are stored; those stored earlier would be lost.
            PushPath(parts, parts.size());
            out_.Push(c.Extends);
            out_.Emit<TSWFActionGetVariable>();
            out_.Emit<TSWFActionExtends>();
        }
        // Properties with a getter or setter: the methods as __get__NAME and
        // __set__NAME, then addProperty(NAME, getter, setter).
        std::vector<std::pair<std::string, bool>> properties;
        const auto pushOwner = [&](bool isStatic) {
            PushPath(parts, parts.size());
            if (!isStatic) {
                out_.Push(std::string("prototype"));
                out_.Emit<TSWFActionGetMember>();
            }
        };
        for (const ClassMember& m : c.Members) {
            // The constructor is already in place. A member with neither function nor value is a
            // bare declaration: it matters for names, but there is nothing to store.
            if (m.Fn && constructor == m.Fn.get()) continue;
            if (!m.Fn && !m.Value) continue;
            pushOwner(m.Static);
            if (!m.Accessor.empty()) {
                const std::pair<std::string, bool> property(m.Name, m.Static);
                // A getter and a setter of one name make one property. A static and an instance
                // property of the same name stay apart, as the flag is part of the pair.
                if (std::find(properties.begin(), properties.end(), property) == properties.end()) {
                    properties.push_back(property);
                }
            }
            // A getter for width is stored as __get__width, a plain method under its own name.
            out_.Push(m.Accessor.empty() ? m.Name : "__" + m.Accessor + "__" + m.Name);
            if (m.Fn) {
                DefineFunction(*m.Fn, true);
            } else {
                Value(*m.Value);
            }
            out_.Emit<TSWFActionSetMember>();
        }
        for (const auto& entry : properties) {
            // (Named, not bound: a lambda may not capture a structured binding
            // in every compiler of C++20.)
            const std::string& property = entry.first;
            const bool isStatic = entry.second;
            const auto has = [&](const char* accessor) {
                return std::any_of(c.Members.begin(), c.Members.end(), [&](const ClassMember& m) {
                    return m.Accessor == accessor && m.Name == property && m.Static == isStatic;
                });
            };
            // Arguments go on the stack last first: the setter, the getter, then the name and the
            // count of 3. A missing accessor is passed as null.
            for (const char* accessor : {"set", "get"}) {
                if (has(accessor)) {
                    pushOwner(isStatic);
                    out_.Push("__" + std::string(accessor) + "__" + property);
                    out_.Emit<TSWFActionGetMember>();
                } else {
                    out_.Push(TPushNull{});
                }
            }
            out_.Push(property);
            out_.Push(int64_t{3});
            pushOwner(isStatic);
            out_.Push(std::string("addProperty"));
            out_.Emit<TSWFActionCallMethod>();
            out_.Emit<TSWFActionPop>();
        }
        if (!c.Implements.empty()) {
            // The action expects the constructor on top, the number of interfaces below it and the
            // interfaces under that.
            for (const std::string& i : c.Implements) {
                out_.Push(i);
                out_.Emit<TSWFActionGetVariable>();
            }
            Number(static_cast<double>(c.Implements.size()));
            PushPath(parts, parts.size());
            out_.Emit<TSWFActionImplementsOp>();
        }
        // ASSetPropFlags(prototype, null, 1): its members hidden.
        out_.Push(int64_t{1});
        // Again the arguments are pushed last first. The call works on members that already exist,
        // so it has to stay behind all the code that stores them.
        out_.Push(TPushNull{});
        PushPath(parts, parts.size());
        out_.Push(std::string("prototype"));
        out_.Emit<TSWFActionGetMember>();
        out_.Push(int64_t{3});
        out_.Push(std::string("ASSetPropFlags"));
        out_.Emit<TSWFActionCallFunction>();
        out_.Emit<TSWFActionPop>();
        // Once the class is set up, names must no longer resolve to its members, or functions
        // defined later would read them through this.
        members_.clear();
        className_.clear();
    }

    // The classes and interfaces of a body, each after those of the body it
    // extends or implements.
    static std::vector<const Stmt*> ClassOrder(const std::vector<std::unique_ptr<Stmt>>& body) {
        std::vector<const Stmt*> classes, ordered;
        for (const auto& s : body) {
            if (s->Kind == StmtKind::Class) classes.push_back(s.get());
        }
        std::set<const Stmt*> placed, visiting;
        const std::function<void(const Stmt*)> place = [&](const Stmt* c) {
            // The visiting set breaks off a cycle such as A extends B extends A, which would
            // otherwise recurse without end.
            if (placed.count(c) || visiting.count(c)) return;  // a cycle is set up in source order
            visiting.insert(c);
            std::vector<std::string> needs = c->Class->Implements;
            if (!c->Class->Extends.empty()) needs.push_back(c->Class->Extends);
            for (const std::string& need : needs) {
                for (const Stmt* other : classes) {
                    // With B extends A and B written first, placing B places A before it, so the
                    // order is A, B. A base that is not in this body matches nothing and puts no
                    // order on the rest.
                    if (other->Class->Name == need) place(other);
                }
            }
            visiting.erase(c);
            placed.insert(c);
            ordered.push_back(c);
        };
        for (const Stmt* c : classes) place(c);
        return ordered;
    }

    // A name in a method that is a member of its class, not a local: the
    // member of this (or of the class, for a static one).
    bool ClassMemberName(const std::string& name) const {
        // Outside a function there is no 'this' to read from, so the starting value of a member
        // sees plain names even while the class is being set up.
        if (members_.empty() || !Current().IsFunction) return false;
        if (Current().Locals.count(Key(name)) || Current().Reg.count(Key(name))) return false;
        return members_.count(Key(name)) != 0;
    }

    template <typename Node>
    void PushMemberOwner(const Node& at, const std::string& name) {
        // Callers must have found the name with ClassMemberName first, since at() throws for an
        // unknown one.
        if (members_.at(Key(name))) {
            out_.Push(className_);
            out_.Emit<TSWFActionGetVariable>();
        } else {
            ReadName(at, "this");
        }
    }

    // A name that is a member of the class, as the member access it means.
    std::unique_ptr<Expr> AsMember(const Expr& name) const {
        // Builds a small tree, this.x or Class.x, so that assigning, modifying and calling can use
        // their member code for a bare name too. The position is copied for error messages. The
        // caller owns the tree and must keep it while code is generated from it.
        auto owner = std::make_unique<Expr>();
        owner->Line = name.Line;
        owner->Column = name.Column;
        if (members_.at(Key(name.Text))) {
            owner->Kind = ExprKind::Name;
            owner->Text = className_;
        } else {
            owner->Kind = ExprKind::This;
        }
        auto member = std::make_unique<Expr>();
        member->Kind = ExprKind::Member;
        member->Line = name.Line;
        member->Column = name.Column;
        member->Text = name.Text;
        member->Items.push_back(std::move(owner));
        return member;
    }
    bool IsClassMember(const Expr& e) const {
        return e.Kind == ExprKind::Name && !Current().Reg.count(Key(e.Text)) && ClassMemberName(e.Text);
    }

    // --- expressions ----------------------------------------------------------------
    // Branches to label when the expression's value is (or, with
    // whenTrue false, is not) true.
    void Condition(const Expr& e, bool whenTrue, int label) {
        // A leading '!' costs no action, as it only flips the sense. 'if (a)' skips its body with
        // a, Not, If, while 'if (!a)' needs only a and If.
        if (e.Kind == ExprKind::Unary && e.Text == "!") return Condition(*e.Items[0], !whenTrue, label);
        Value(e);
        if (!whenTrue) out_.Emit<TSWFActionNot>();
        out_.If(label);
    }

    // Evaluates for effect only.
    void Effect(const Expr& e) {
        switch (e.Kind) {
            // Assignments and updates are told that no value is wanted, which saves making one and
            // popping it again.
            case ExprKind::Assign:
                Assign(e, false);
                return;
            case ExprKind::Update:
                Update(e, false);
                return;
            case ExprKind::Call:
                // Call returns true when nothing was left on the stack; popping then would take a
                // value of the surrounding code.
                if (Call(e)) return;
                out_.Emit<TSWFActionPop>();
                return;
            case ExprKind::Sequence:
                for (const auto& item : e.Items) Effect(*item);
                return;
            default:
                Value(e);
                out_.Emit<TSWFActionPop>();
        }
    }

    void Number(double n) {
        // Whole numbers in the signed 32-bit range are pushed as integers, the rest as floating
        // point: 3.0 goes as an integer, 0.5 and 2147483648 do not. Negative zero stays a double,
        // as an integer would lose its sign.
        if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) <= 2147483647.0 && !(n == 0 && std::signbit(n))) {
            out_.Push(static_cast<int64_t>(n));
        } else {
            out_.Push(n);
        }
    }

    // Evaluates to one value on the stack.
    void Value(const Expr& e) {
        switch (e.Kind) {
            case ExprKind::Number:
                Number(e.Number);
                return;
            case ExprKind::Text:
                // A Push record holds at most 65,535 bytes.
                if (e.Text.size() > kMaxText) {
                    Fail(e, "a text of " + std::to_string(e.Text.size()) + " bytes; a script's text holds at most " +
                                std::to_string(kMaxText));
                }
                out_.Push(e.Text);
                return;
            case ExprKind::Boolean:
                out_.Push(e.Number != 0);
                return;
            case ExprKind::Null:
                out_.Push(TPushNull{});
                return;
            case ExprKind::Undefined:
                out_.Push(std::monostate{});
                return;
            case ExprKind::This:
                ReadName(e, "this");
                return;
            case ExprKind::Name:
                ReadName(e, e.Text);
                return;
            case ExprKind::Array:
                // InitArray takes the first element from the top, so the items are evaluated last
                // first: [1, 2] pushes 2, 1 and the count 2. Items with side effects therefore run
                // from right to left.
                for (auto item = e.Items.rbegin(); item != e.Items.rend(); ++item) Value(**item);
                Number(static_cast<double>(e.Items.size()));
                out_.Emit<TSWFActionInitArray>();
                return;
            case ExprKind::Object:
                for (size_t i = 0; i < e.Items.size(); ++i) {
                    // Keys and Items run in parallel. The count pushed afterwards is that of
                    // pairs, not of stack values.
                    out_.Push(e.Keys[i]);
                    Value(*e.Items[i]);
                }
                Number(static_cast<double>(e.Items.size()));
                out_.Emit<TSWFActionInitObject>();
                return;
            case ExprKind::FunctionExpr:
                DefineFunction(*e.Fn, true);
                return;
            case ExprKind::Unary:
                Unary(e);
                return;
            case ExprKind::Binary:
                Binary(e);
                return;
            case ExprKind::Logical: {
                const int end = out_.NewLabel();
                Value(*e.Items[0]);
                // The copy is tested and the original stays as the result. With 0 && f(), Not
                // turns 0 to true, the jump is taken and 0 remains without f being called.
                // Otherwise the left value is popped and the right one takes its place.
                out_.Emit<TSWFActionPushDuplicate>();
                if (e.Text == "&&") out_.Emit<TSWFActionNot>();
                out_.If(end);
                out_.Emit<TSWFActionPop>();
                Value(*e.Items[1]);
                out_.Place(end);
                return;
            }
            case ExprKind::Assign:
                Assign(e, true);
                return;
            case ExprKind::Update:
                Update(e, true);
                return;
            case ExprKind::Conditional: {
                const int otherwise = out_.NewLabel(), end = out_.NewLabel();
                Condition(*e.Items[0], false, otherwise);
                Value(*e.Items[1]);
                out_.Jump(end);
                out_.Place(otherwise);
                Value(*e.Items[2]);
                out_.Place(end);
                return;
            }
            case ExprKind::Call:
                // A built-in statement such as trace leaves nothing, so undefined fills the place
                // of its value and the stack stays even.
                if (Call(e)) out_.Push(std::monostate{});
                return;
            case ExprKind::New:
                New(e);
                return;
            case ExprKind::Member:
                Value(*e.Items[0]);
                out_.Push(e.Text);
                out_.Emit<TSWFActionGetMember>();
                return;
            case ExprKind::Index:
                Value(*e.Items[0]);
                Value(*e.Items[1]);
                out_.Emit<TSWFActionGetMember>();
                return;
            case ExprKind::Sequence:
                for (size_t i = 0; i + 1 < e.Items.size(); ++i) Effect(*e.Items[i]);
                Value(*e.Items.back());
                return;
        }
    }

    template <typename Node>
    void ReadName(const Node& at, const std::string& name) {
        // The order matters: a register first, then a member of the class, then a variable by
        // name. A register local has no name at run time, so looking it up as a variable would not
        // find it.
        if (const auto reg = RegisterOf(name)) {
            out_.PushRegister(*reg);
            return;
        }
        if (ClassMemberName(name)) {
            PushMemberOwner(at, name);
            out_.Push(name);
            out_.Emit<TSWFActionGetMember>();
            return;
        }
        if (Named(name, "super") && !Current().IsFunction) Fail(at, "'super' outside a function");
        out_.Push(name);
        out_.Emit<TSWFActionGetVariable>();
    }

    void Unary(const Expr& e) {
        const std::string& op = e.Text;
        const Expr& x = *e.Items[0];
        if (op == "delete") {
            if (x.Kind == ExprKind::Name) {
                out_.Push(x.Text);
                out_.Emit<TSWFActionDelete2>();
            } else {
                // An operand that is not a name is taken to be a member or an index access, with
                // its object in Items[0].
                Value(*x.Items[0]);
                if (x.Kind == ExprKind::Member) {
                    out_.Push(x.Text);
                } else {
                    Value(*x.Items[1]);
                }
                out_.Emit<TSWFActionDelete>();
            }
            return;
        }
        if (op == "-") {
            // A negative literal becomes one constant, so -5 is a single push. Anything else is
            // subtracted from 0.
            if (x.Kind == ExprKind::Number) return Number(-x.Number);
            out_.Push(int64_t{0});
            Value(x);
            out_.Emit<TSWFActionSubtract>();
            return;
        }
        Value(x);
        if (op == "!") {
            out_.Emit<TSWFActionNot>();
        } else if (op == "+") {
            out_.Emit<TSWFActionToNumber>();
        } else if (op == "~") {
            // Flipping all 32 bits is done by an exclusive or with 4294967295, so ~5 gives the
            // bits of -6. The mask is written as a double because it does not fit a signed 32-bit
            // integer.
            out_.Push(4294967295.0);
            out_.Emit<TSWFActionBitXor>();
        } else if (op == "typeof") {
            out_.Emit<TSWFActionTypeOf>();
        } else if (op == "void") {
            // The operand is still evaluated for its effects, and only its value is replaced.
            out_.Emit<TSWFActionPop>();
            out_.Push(std::monostate{});
        }
    }

    // Expects the left operand below the right one and leaves the result in their place. Compound
    // assignments use it too, so an operator added here works for both.
    void Operator(const Expr& at, const std::string& op) {
        if (op == "+") {
            out_.Emit<TSWFActionAdd2>();
        } else if (op == "-") {
            out_.Emit<TSWFActionSubtract>();
        } else if (op == "*") {
            out_.Emit<TSWFActionMultiply>();
        } else if (op == "/") {
            out_.Emit<TSWFActionDivide>();
        } else if (op == "%") {
            out_.Emit<TSWFActionModulo>();
        } else if (op == "&") {
            out_.Emit<TSWFActionBitAnd>();
        } else if (op == "|") {
            out_.Emit<TSWFActionBitOr>();
        } else if (op == "^") {
            out_.Emit<TSWFActionBitXor>();
        } else if (op == "<<") {
            out_.Emit<TSWFActionBitLShift>();
        } else if (op == ">>") {
            out_.Emit<TSWFActionBitRShift>();
        } else if (op == ">>>") {
            out_.Emit<TSWFActionBitURShift>();
        } else if (op == "==") {
            out_.Emit<TSWFActionEquals2>();
        } else if (op == "!=") {
            out_.Emit<TSWFActionEquals2>();
            out_.Emit<TSWFActionNot>();
        } else if (op == "===" || op == "!==") {
            Need(at, 6, "'" + op + "'");
            out_.Emit<TSWFActionStrictEquals>();
            if (op == "!==") out_.Emit<TSWFActionNot>();
        } else if (op == "<") {
            out_.Emit<TSWFActionLess2>();
        } else if (op == ">=") {
            // There is no action for >=, so it is made as the opposite of <.
            out_.Emit<TSWFActionLess2>();
            out_.Emit<TSWFActionNot>();
        } else if (op == ">" || op == "<=") {
            if (version_ >= 6) {
                out_.Emit<TSWFActionGreater>();
            } else {
                // Below version 6 the operands are swapped and compared with <. For 3 <= 5 the
                // swap makes it 5 < 3, which is false, and the Not below turns that to true.
                out_.Emit<TSWFActionStackSwap>();
                out_.Emit<TSWFActionLess2>();
            }
            if (op == "<=") out_.Emit<TSWFActionNot>();
        } else if (op == "instanceof") {
            Need(at, 6, "'instanceof'");
            out_.Emit<TSWFActionInstanceOf>();
        } else {
            Fail(at, "the operator '" + op + "' has no action in this compiler yet");
        }
    }

    void Binary(const Expr& e) {
        if (e.Text == "in") {
            // No action asks whether an object has a member: the member is
            // read and compared with undefined (a member set to undefined
            // counts as missing).
            Value(*e.Items[0]);
            Value(*e.Items[1]);
            // GetMember wants the object under the name, but the name was evaluated first, as it
            // is written first: [name obj] becomes [obj name].
            out_.Emit<TSWFActionStackSwap>();
            out_.Emit<TSWFActionGetMember>();
            out_.Push(std::monostate{});
            if (version_ >= 6) {
                out_.Emit<TSWFActionStrictEquals>();
            } else {
                out_.Emit<TSWFActionEquals2>();
            }
            out_.Emit<TSWFActionNot>();
            return;
        }
        Value(*e.Items[0]);
        Value(*e.Items[1]);
        Operator(e, e.Text);
    }

    // Stores the value that push() puts on the stack into the variable.
    void AssignFrom(const std::string& name, const std::function<void()>& push, bool declare) {
        if (const auto reg = RegisterOf(name)) {
            // The register needs no name on the stack, so push() runs alone. Below, the name must
            // go on before it, which is why the value comes as a callback.
            push();
            out_.Emit<TSWFActionStoreRegister>(*reg);
            out_.Emit<TSWFActionPop>();
            return;
        }
        out_.Push(name);
        push();
        if (declare && Current().IsFunction) {
            out_.Emit<TSWFActionDefineLocal>();
        } else {
            out_.Emit<TSWFActionSetVariable>();
        }
    }

    // Stores the value that push() puts on the stack into a member or
    // variable target.
    void AssignTarget(const Expr& target, const std::function<void()>& push, bool keep) {
        // AsMember returns a member access, which is not a class member name again, so this
        // recurses once. The temporary tree lives until the inner call has returned.
        if (IsClassMember(target)) return AssignTarget(*AsMember(target), push, keep);
        if (target.Kind == ExprKind::Name) {
            if (const auto reg = RegisterOf(target.Text)) {
                push();
                out_.Emit<TSWFActionStoreRegister>(*reg);
                // StoreRegister does not take the value off the stack, so keeping it means leaving
                // out the Pop.
                if (!keep) out_.Emit<TSWFActionPop>();
                return;
            }
            if (keep) {
                // [v] -> [v v] -> [v v name] -> [v name v]
                push();
                out_.Emit<TSWFActionPushDuplicate>();
                out_.Push(target.Text);
                out_.Emit<TSWFActionStackSwap>();
            } else {
                out_.Push(target.Text);
                push();
            }
            out_.Emit<TSWFActionSetVariable>();
            return;
        }
        // The object and key are evaluated before the value, in the order they are written.
        Value(*target.Items[0]);
        if (target.Kind == ExprKind::Member) {
            out_.Push(target.Text);
        } else {
            Value(*target.Items[1]);
        }
        push();
        // SetMember consumes all three values, so the one to keep goes through the register. It is
        // stored after push() has finished, when any use of register 0 inside the value is over.
        if (keep) out_.Emit<TSWFActionStoreRegister>(kScratch);
        out_.Emit<TSWFActionSetMember>();
        if (keep) out_.PushRegister(kScratch);
    }

    void Assign(const Expr& e, bool keep) {
        const Expr& target = *e.Items[0];
        const Expr& value = *e.Items[1];
        if (e.Text == "=") {
            AssignTarget(target, [&] { Value(value); }, keep);
            return;
        }
        // Cuts off the closing '=': "+=" gives "+" and ">>>=" gives ">>>".
        const std::string op = e.Text.substr(0, e.Text.size() - 1);
        Modify(target, keep, false, [&] {
            Value(value);
            Operator(e, op);
        });
    }

    void Update(const Expr& e, bool keep) {
        const bool increment = e.Text == "++";
        // The postfix forms ask for the old value, the prefix forms for the new one.
        Modify(*e.Items[0], keep, !e.Prefix, [&] {
            if (increment) {
                out_.Emit<TSWFActionIncrement>();
            } else {
                out_.Emit<TSWFActionDecrement>();
            }
        });
    }

    // target = change(target): change() finds the old value on the stack
    // and leaves the new one. With keep, the new value (or with old, the old
    // one, as a number) is left on the stack.
    void Modify(const Expr& target, bool keep, bool old, const std::function<void()>& change) {
        if (IsClassMember(target)) return Modify(*AsMember(target), keep, old, change);
        if (target.Kind == ExprKind::Name) {
            if (const auto reg = RegisterOf(target.Text)) {
                out_.PushRegister(*reg);
                // For x++ on a register holding 5, used as a value, the stack goes [5], [5 5], [5
                // 6], and the Pop after the store leaves 5. For ++x it goes [5], [6], and 6 stays.
                if (keep && old) {
                    out_.Emit<TSWFActionToNumber>();
                    out_.Emit<TSWFActionPushDuplicate>();
                }
                change();
                out_.Emit<TSWFActionStoreRegister>(*reg);
                if (!keep || old) out_.Emit<TSWFActionPop>();
                return;
            }
            if (keep && old) {
                // [old] -> [old name] ... -> [old]
                ReadName(target, target.Text);
                out_.Emit<TSWFActionToNumber>();
                out_.Emit<TSWFActionPushDuplicate>();
                out_.Push(target.Text);
                out_.Emit<TSWFActionStackSwap>();
                change();
                out_.Emit<TSWFActionSetVariable>();
                return;
            }
            out_.Push(target.Text);
            ReadName(target, target.Text);
            change();
            if (keep) {
                // SetVariable consumes the name and the value, so the result is saved and pushed
                // again. change() has finished by then and can no longer overwrite the register.
                out_.Emit<TSWFActionStoreRegister>(kScratch);
                out_.Emit<TSWFActionSetVariable>();
                out_.PushRegister(kScratch);
            } else {
                out_.Emit<TSWFActionSetVariable>();
            }
            return;
        }
        // [obj key] -> [obj key obj key] -> [obj key old]
        Value(*target.Items[0]);
        if (target.Kind == ExprKind::Member) {
            out_.Push(target.Text);
        } else {
            Value(*target.Items[1]);
        }
        // Doubles the object and key without evaluating them twice, so f().n += 1 calls f once.
        // The key waits in the register while the object is duplicated; the swap then puts one key
        // between the two objects.
        out_.Emit<TSWFActionStoreRegister>(kScratch);
        out_.Emit<TSWFActionPop>();
        out_.Emit<TSWFActionPushDuplicate>();
        out_.PushRegister(kScratch);
        out_.Emit<TSWFActionStackSwap>();
        out_.PushRegister(kScratch);
        out_.Emit<TSWFActionGetMember>();
        // Keeping the old value in the register while change() runs works because only ++ and --
        // ask for it, and their change is a single action. A compound assignment, whose right side
        // may itself use register 0, passes old as false and stores after change() below.
        if (keep && old) {
            out_.Emit<TSWFActionToNumber>();
            out_.Emit<TSWFActionStoreRegister>(kScratch);
        }
        change();
        if (keep && !old) out_.Emit<TSWFActionStoreRegister>(kScratch);
        out_.Emit<TSWFActionSetMember>();
        if (keep) out_.PushRegister(kScratch);
    }

    void Arguments(const Expr& call) {
        // The arguments go on last first and the count on top, so f(1, 2) pushes 2, 1, 2. Items[0]
        // is the callee and is left out.
        for (size_t i = call.Items.size(); i-- > 1;) Value(*call.Items[i]);
        Number(static_cast<double>(call.Items.size() - 1));
    }

    void New(const Expr& e) {
        const Expr& callee = *e.Items[0];
        Arguments(e);
        // NewObject looks the class up by name, which cannot find one held in a register. Such a
        // callee goes to the last branch, where its value is pushed and an undefined method name
        // makes that value itself the constructor.
        if (callee.Kind == ExprKind::Name && !RegisterOf(callee.Text)) {
            out_.Push(callee.Text);
            out_.Emit<TSWFActionNewObject>();
        } else if (callee.Kind == ExprKind::Member) {
            Value(*callee.Items[0]);
            out_.Push(callee.Text);
            out_.Emit<TSWFActionNewMethod>();
        } else if (callee.Kind == ExprKind::Index) {
            Value(*callee.Items[0]);
            Value(*callee.Items[1]);
            out_.Emit<TSWFActionNewMethod>();
        } else {
            Value(callee);
            out_.Push(std::monostate{});
            out_.Emit<TSWFActionNewMethod>();
        }
    }

    // A call; true when it leaves no value (a built-in statement).
    bool Call(const Expr& e) {
        const Expr& callee = *e.Items[0];
        // Tested before the built-ins, so that a method named stop, called unqualified inside its
        // class, calls the method and not the player's action.
        if (IsClassMember(callee)) {
            const auto member = AsMember(callee);
            Arguments(e);
            Value(*member->Items[0]);
            out_.Push(member->Text);
            out_.Emit<TSWFActionCallMethod>();
            return false;
        }
        // A function held in a register has no name to be called by, so it passes on to the branch
        // that calls its value.
        if (callee.Kind == ExprKind::Name && !RegisterOf(callee.Text)) {
            if (const auto builtin = BuiltIn(e, callee.Text)) return *builtin;
            Arguments(e);
            out_.Push(callee.Text);
            out_.Emit<TSWFActionCallFunction>();
        } else if (callee.Kind == ExprKind::Member) {
            Arguments(e);
            Value(*callee.Items[0]);
            out_.Push(callee.Text);
            out_.Emit<TSWFActionCallMethod>();
        } else if (callee.Kind == ExprKind::Index) {
            Arguments(e);
            Value(*callee.Items[0]);
            Value(*callee.Items[1]);
            out_.Emit<TSWFActionCallMethod>();
        } else {
            Arguments(e);
            Value(callee);
            out_.Push(std::monostate{});
            out_.Emit<TSWFActionCallMethod>();
        }
        return false;
    }

    void Arity(const Expr& call, const std::string& name, size_t min, size_t max) {
        // The callee is item 0, so it is not counted. Built-ins check this before they read
        // arguments, as arg() does not test its index.
        const size_t n = call.Items.size() - 1;
        if (n < min || n > max) {
            Fail(call, "'" + name + "' takes " +
                           (min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max)) +
                           (max == 1 ? " argument" : " arguments") + ", not " + std::to_string(n));
        }
    }

    // The Flash built-ins that have actions of their own: nothing when the
    // name is none of them; else whether the call leaves no value.
    std::optional<bool> BuiltIn(const Expr& e, const std::string& name) {
        const auto arg = [&](size_t i) -> const Expr& { return *e.Items[i + 1]; };
        // For built-ins without arguments or result: the true it returns tells Call's users that
        // there is nothing to pop.
        const auto simple = [&](const char* n, auto emit) -> std::optional<bool> {
            Arity(e, n, 0, 0);
            emit();
            return true;
        };
        if (Named(name, "trace")) {
            Arity(e, "trace", 1, 1);
            Value(arg(0));
            out_.Emit<TSWFActionTrace>();
            return true;
        }
        if (Named(name, "play")) return simple("play", [&] { out_.Emit<TSWFActionPlay>(); });
        if (Named(name, "stop")) return simple("stop", [&] { out_.Emit<TSWFActionStop>(); });
        if (Named(name, "nextFrame")) return simple("nextFrame", [&] { out_.Emit<TSWFActionNextFrame>(); });
        if (Named(name, "prevFrame")) return simple("prevFrame", [&] { out_.Emit<TSWFActionPreviousFrame>(); });
        if (Named(name, "stopAllSounds")) return simple("stopAllSounds", [&] { out_.Emit<TSWFActionStopSounds>(); });
        if (Named(name, "toggleHighQuality")) return simple("toggleHighQuality", [&] { out_.Emit<TSWFActionToggleQuality>(); });
        if (Named(name, "stopDrag")) return simple("stopDrag", [&] { out_.Emit<TSWFActionEndDrag>(); });
        if (Named(name, "gotoAndPlay") || Named(name, "gotoAndStop")) {
            const bool play = Named(name, "gotoAndPlay");
            // Three items mean two arguments, the form with a scene. It is caught ahead of Arity
            // so that the message names the real obstacle.
            if (e.Items.size() == 3) {
                Fail(e, std::string("'") + (play ? "gotoAndPlay" : "gotoAndStop") +
                            "' with a scene: this compiler knows no scenes; give the frame's number or label");
            }
            Arity(e, play ? "gotoAndPlay" : "gotoAndStop", 1, 1);
            const Expr& frame = arg(0);
            if (frame.Kind == ExprKind::Number && frame.Number >= 1 && frame.Number <= 65536 &&
                frame.Number == std::floor(frame.Number)) {
                // Frames count from 1 in the script and from 0 in the action, so gotoAndPlay(5)
                // becomes GotoFrame 4 and a Play. The jump alone does not start playing, while
                // GotoFrame2 carries its own flag and returns early.
                out_.Emit<TSWFActionGotoFrame>(static_cast<uint16_t>(frame.Number - 1));
            } else if (frame.Kind == ExprKind::Text) {
                out_.Emit<TSWFActionGoToLabel>(frame.Text);
            } else {
                Value(frame);
                out_.Emit<TSWFActionGotoFrame2>().Play = play;
                return true;
            }
            if (play) out_.Emit<TSWFActionPlay>();
            return true;
        }
        const auto function = [&](const char* n, size_t count, auto emit) -> std::optional<bool> {
            Arity(e, n, count, count);
            // These actions take their arguments in written order, the first one deepest, unlike
            // script functions, which get them last first with a count.
            for (size_t i = 0; i < count; ++i) Value(arg(i));
            emit();
            return false;
        };
        if (Named(name, "getTimer")) return function("getTimer", 0, [&] { out_.Emit<TSWFActionGetTime>(); });
        if (Named(name, "random")) return function("random", 1, [&] { out_.Emit<TSWFActionRandomNumber>(); });
        if (Named(name, "int")) return function("int", 1, [&] { out_.Emit<TSWFActionToInteger>(); });
        if (Named(name, "chr")) return function("chr", 1, [&] { out_.Emit<TSWFActionAsciiToChar>(); });
        if (Named(name, "ord")) return function("ord", 1, [&] { out_.Emit<TSWFActionCharToAscii>(); });
        if (Named(name, "mbchr")) return function("mbchr", 1, [&] { out_.Emit<TSWFActionMBAsciiToChar>(); });
        if (Named(name, "mbord")) return function("mbord", 1, [&] { out_.Emit<TSWFActionMBCharToAscii>(); });
        if (Named(name, "mblength")) return function("mblength", 1, [&] { out_.Emit<TSWFActionMBStringLength>(); });
        if (Named(name, "length")) return function("length", 1, [&] { out_.Emit<TSWFActionStringLength>(); });
        if (Named(name, "substring")) return function("substring", 3, [&] { out_.Emit<TSWFActionStringExtract>(); });
        if (Named(name, "mbsubstring")) return function("mbsubstring", 3, [&] { out_.Emit<TSWFActionMBStringExtract>(); });
        if (Named(name, "targetPath")) return function("targetPath", 1, [&] { out_.Emit<TSWFActionTargetPath>(); });
        if (Named(name, "eval")) return function("eval", 1, [&] { out_.Emit<TSWFActionGetVariable>(); });
        if (Named(name, "removeMovieClip")) {
            Arity(e, "removeMovieClip", 1, 1);
            Value(arg(0));
            out_.Emit<TSWFActionRemoveSprite>();
            return true;
        }
        if (Named(name, "call")) {
            Arity(e, "call", 1, 1);
            Value(arg(0));
            out_.Emit<TSWFActionCall>();
            return true;
        }
        if (Named(name, "duplicateMovieClip")) {
            Arity(e, "duplicateMovieClip", 3, 3);
            Value(arg(0));
            Value(arg(1));
            Value(arg(2));
            out_.Push(int64_t{16384});
            out_.Emit<TSWFActionAdd2>();
            out_.Emit<TSWFActionCloneSprite>();
            return true;
        }
        if (Named(name, "getURL") || Named(name, "fscommand")) {
            const bool fs = Named(name, "fscommand");
            Arity(e, fs ? "fscommand" : "getURL", 1, fs ? 2 : 3);
            // When the address and any target are literal texts and no method is given, both fit
            // in the action itself. Otherwise the values go over the stack: getURL("page.html")
            // takes the short form and getURL(base + "a") the long one.
            const bool literal = arg(0).Kind == ExprKind::Text && (e.Items.size() < 3 || arg(1).Kind == ExprKind::Text);
            if (literal && e.Items.size() < 4) {
                auto& get = out_.Emit<TSWFActionGetUrl>();
                get.URL = (fs ? "FSCommand:" : "") + arg(0).Text;
                get.Target = e.Items.size() >= 3 ? arg(1).Text : "";
                return true;
            }
            if (fs) {
                out_.Push(std::string("FSCommand:"));
                Value(arg(0));
                out_.Emit<TSWFActionStringAdd>();
            } else {
                Value(arg(0));
            }
            if (e.Items.size() >= 3) {
                Value(arg(1));
            } else {
                out_.Push(std::string());
            }
            auto& get = out_.Emit<TSWFActionGetURL2>();
            // Only getURL gets here with four items, since fscommand allows two arguments at most.
            if (e.Items.size() == 4) get.SendVarsMethod = Method(arg(2));
            return true;
        }
        if (Named(name, "getProperty") || Named(name, "setProperty")) {
            const bool set = Named(name, "setProperty");
            Arity(e, set ? "setProperty" : "getProperty", set ? 3 : 2, set ? 3 : 2);
            Value(arg(0));
            // The property is turned into its number now, so it must be written as a name and
            // cannot be an expression.
            out_.Push(static_cast<int64_t>(PropertyIndex(arg(1))));
            if (set) {
                Value(arg(2));
                out_.Emit<TSWFActionSetProperty>();
                return true;
            }
            out_.Emit<TSWFActionGetProperty>();
            return false;
        }
        if (Named(name, "startDrag")) {
            const size_t n = e.Items.size() - 1;
            if (n != 1 && n != 2 && n != 6) Fail(e, "'startDrag' takes 1, 2 or 6 arguments, not " + std::to_string(n));
            // StartDrag reads the target from the top, then the centre lock, then whether a
            // rectangle follows. So the rectangle is pushed first and the target last:
            // startDrag(clip) pushes false, false, clip. With six arguments the sides go below a
            // true.
            if (n == 6) {
                for (size_t i = 2; i < 6; ++i) Value(arg(i));  // left, top, right, bottom
                out_.Push(true);
            } else {
                out_.Push(false);
            }
            if (n >= 2) {
                Value(arg(1));
            } else {
                out_.Push(false);
            }
            Value(arg(0));
            out_.Emit<TSWFActionStartDrag>();
            return true;
        }
        // Loading into a sprite or a level, and unloading.
        const auto load = [&](const char* n, bool variables, bool level) -> std::optional<bool> {
            Arity(e, n, 2, 3);
            Value(arg(0));
            if (level) {
                // The level number is joined to a name at run time, so 2 becomes "_level2".
                out_.Push(std::string("_level"));
                Value(arg(1));
                out_.Emit<TSWFActionStringAdd>();
            } else {
                Value(arg(1));
            }
            auto& get = out_.Emit<TSWFActionGetURL2>();
            // Set for a sprite path and left off for a level, which is the difference between
            // loadMovie and loadMovieNum.
            get.LoadTarget = !level;
            get.LoadVariables = variables;
            if (e.Items.size() == 4) get.SendVarsMethod = Method(arg(2));
            return true;
        };
        if (Named(name, "loadMovie")) return load("loadMovie", false, false);
        if (Named(name, "loadMovieNum")) return load("loadMovieNum", false, true);
        if (Named(name, "loadVariables")) return load("loadVariables", true, false);
        if (Named(name, "loadVariablesNum")) return load("loadVariablesNum", true, true);
        if (Named(name, "unloadMovie") || Named(name, "unloadMovieNum")) {
            const bool level = Named(name, "unloadMovieNum");
            Arity(e, level ? "unloadMovieNum" : "unloadMovie", 1, 1);
            out_.Push(std::string());
            if (level) {
                out_.Push(std::string("_level"));
                Value(arg(0));
                out_.Emit<TSWFActionStringAdd>();
            } else {
                Value(arg(0));
            }
            out_.Emit<TSWFActionGetURL2>().LoadTarget = !level;
            return true;
        }
        return std::nullopt;
    }

    uint8_t Method(const Expr& method) {
        // The method is stored as a number in the action, so it must be a literal, in capitals.
        // When the argument is left out, this is not called and the action's default stands.
        if (method.Kind != ExprKind::Text || (method.Text != "GET" && method.Text != "POST")) {
            Fail(method, "the method is \"GET\" or \"POST\"");
        }
        return method.Text == "GET" ? 1 : 2;
    }

    // The index of a movie clip property named as getProperty and
    // setProperty take it (_x, _alpha, ...).
    int PropertyIndex(const Expr& property) {
        // The place in this list is the number the player knows the property by, so the order must
        // not change: _x is 0, _alpha 6 and _ymouse 21. The loop bound below is the length of the
        // list.
        static const char* const names[] = {"_x",          "_y",         "_xscale",    "_yscale",      "_currentframe",
                                            "_totalframes", "_alpha",     "_visible",   "_width",       "_height",
                                            "_rotation",   "_target",    "_framesloaded", "_name",      "_droptarget",
                                            "_url",        "_highquality", "_focusrect", "_soundbuftime", "_quality",
                                            "_xmouse",     "_ymouse"};
        if (property.Kind == ExprKind::Name) {
            for (int i = 0; i < 22; ++i) {
                if (Key(property.Text) == Key(names[i])) return i;
            }
        }
        Fail(property, "expected a movie clip property (_x, _y, _alpha, _visible, ...)");
    }

    uint8_t version_;
    std::vector<CompileProblem>& problems_;
    // Nested functions are emitted into this same list, between their record and its marker.
    Emitter out_;
    // While a class is set up: its members (static or not) by name, and its
    // name.
    std::map<std::string, bool> members_;
    std::string className_;
    std::vector<Scope> scopes_;
    std::vector<Loop> loops_;
};

// Gathers names from 'var' and from for ... in, in source order and without repeats, the order in
// which registers are handed out. Inner blocks are searched, because a 'var' belongs to the whole
// function and not to its block. A nested function is left out, as its variables are its own.
void Generator::Declared(const Stmt& s, std::vector<std::string>& names) {
    const auto add = [&](const std::string& n) {
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    };
    if (s.Kind == StmtKind::Var) {
        for (const auto& [name, value] : s.Vars) add(name);
    }
    if (s.Kind == StmtKind::ForIn && s.DeclaresVar) add(s.Name);
    if (s.Kind == StmtKind::FunctionDecl) return;
    for (const auto* child : {s.Init.get(), s.Then.get(), s.Else.get(), s.Finally.get()}) {
        if (child) Declared(*child, names);
    }
    for (const auto& b : s.Body) Declared(*b, names);
    for (const auto& c : s.Cases) {
        for (const auto& b : c.Body) Declared(*b, names);
    }
}

}  // namespace

// The list comes back empty as soon as problems holds an entry, even one that was there before the
// call. Each call has a fresh Generator, so no labels, scopes or registers carry over from one
// script to the next.
TSWFActionList Generate(const Program& program, uint8_t version, std::vector<CompileProblem>& problems) {
    return Generator(version, problems).Run(program);
}

}  // namespace marblewick::script
