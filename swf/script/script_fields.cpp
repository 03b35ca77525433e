/*
 * Fills an action list field given either as actions or as source text; the source is compiled on
 * the spot, and a CompileError is turned into a FieldError on "Source" that quotes the first
 * problem and counts the others.
 */
#include <marblewick/swf/script/script_fields.h>

#include <marblewick/swf/actions/action_fields.h>
#include <marblewick/swf/script/script_compiler.h>

namespace marblewick {

void VisitActionsOrSource(FieldVisitor& v, const char* name, TSWFActionList& actions) {
    if (!v.Building() || !v.Present("Source", false)) {
        VisitActions(v, name, actions);
        return;
    }
    if (v.Present(name, false)) throw FieldError("Source", std::string("give Source or ") + name + ", not both");
    std::string source, sourceName = "Source";
    Field(v, "Source", source);
    if (v.Present("SourceName", false)) Field(v, "SourceName", sourceName);
    try {
        actions = CompileActionScript(source, v.Version(), sourceName);
    } catch (const CompileError& error) {
        // CompileActionScript throws with at least one problem, so front() exists and size() - 1
        // cannot wrap below zero.
        const CompileProblem& first = error.Problems().front();
        const size_t more = error.Problems().size() - 1;
        throw FieldError("Source", sourceName + ":" + std::to_string(first.Line) + ":" + std::to_string(first.Column) +
                                       ": " + first.Message +
                                       (more ? " (and " + std::to_string(more) + " more problems)" : ""));
    }
}

}  // namespace marblewick
