/*
 * Builds a tree of statements and expressions from the lexer's tokens by recursive descent.
 * Statements are told apart by their first tokens; expressions go down from Expression through
 * Assignment, Conditional, Binary, Unary and Postfix to Primary, loosest binding first. Fail notes
 * a problem and throws Unwind, which StatementOrRecover or RunHandlers catches to skip ahead and
 * go on, so one run can report several problems. The functions share the position at_ and the
 * counters depth_ and elseIfs_, which bound recursion and have to be put back after an Unwind.
 */
#include "swf/script/script_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "swf/script/script_lexer.h"

namespace marblewick::script {
namespace {

// Unwinds a statement that has an error to where parsing resumes.
struct Unwind {};

// Binary operators by precedence, loosest first; "in" is left out where a
// for statement's head reads its target.
const std::vector<std::vector<std::string_view>> kBinaryLevels = {
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!=", "===", "!=="},
    {"<", ">", "<=", ">=", "instanceof", "in"}, {"<<", ">>", ">>>"}, {"+", "-"}, {"*", "/", "%"},
};

// Is compares whole tokens, so the order here does not matter, unlike in the lexer's table.
const std::vector<std::string_view> kAssignments = {"=",  "+=", "-=",  "*=",  "/=", "%=",
                                                    "&=", "|=", "^=", "<<=", ">>=", ">>>="};

// Good for one run over one token list. Functions keep references to tokens across calls to Next;
// that holds because tokens_ does not change after construction.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::vector<CompileProblem>& problems)
        : tokens_(std::move(tokens)), problems_(problems) {}

    Program Run() {
        Program program;
        while (!AtEnd()) {
            // Problems from the lexer count too, so a source with enough bad characters is not
            // parsed at all.
            if (problems_.size() >= kMaxCompileProblems) break;
            // Null stands for a statement that failed; its problem is already in the list.
            if (auto statement = StatementOrRecover()) program.Body.push_back(std::move(statement));
        }
        return program;
    }

    std::vector<Handler> RunHandlers() {
        std::vector<Handler> handlers;
        while (!AtEnd()) {
            if (problems_.size() >= kMaxCompileProblems) break;
            const size_t start = at_;
            try {
                handlers.push_back(OneHandler());
            } catch (const Unwind&) {
                // A handler starts at level 0, so both counters go back there. Unwinding alone
                // would not do it: a Depth that throws while being built gets no destructor call,
                // and elseIfs_ has no guard object.
                depth_ = 0;
                elseIfs_ = 0;
                // Resume at the next handler.
                if (at_ == start) Next();
                // The '(' is asked for as well, so that a plain variable named "on" does not pass
                // for the start of a handler.
                while (!AtEnd() && !(IsName() && (Peek().Text == "onClipEvent" || Peek().Text == "on") && Is("(", 1))) {
                    Next();
                }
            }
        }
        return handlers;
    }

private:
    Handler OneHandler() {
        const Token& at = Peek();
        if (!IsName() || (at.Text != "onClipEvent" && at.Text != "on")) {
            Fail(at, "expected 'onClipEvent(...)' or 'on(...)' in a clip's script, found " + Describe(at));
        }
        Handler handler;
        handler.Line = at.Line;
        handler.Column = at.Column;
        const std::string kind = Next().Text;
        handler.OnClipEvent = kind == "onClipEvent";
        Expect("(", "after '" + kind + "'");
        do {
            // Held before ExpectName moves on, so that the place noted is that of the event name.
            const Token& event = Peek();
            handler.Events.push_back(ExpectName("an event name"));
            handler.EventPlaces.emplace_back(event.Line, event.Column);
            // The key is a text right after the name, without a comma: keyPress "<Enter>". Whether
            // it names a key is checked later, by CompileHandlers.
            if (handler.Events.back() == "keyPress") {
                if (Peek().Kind != TokenKind::Text) Fail(Peek(), "expected the key of 'keyPress' as a text (\"<Enter>\", \"a\")");
                handler.Key = Next().Text;
            }
        } while (Accept(","));
        Expect(")", "after the events of '" + kind + "'");
        // Block takes its first token without looking at it, so the '{' is tested here.
        if (!Is("{")) Fail(Peek(), "expected '{' to open the handler's body, found " + Describe(Peek()));
        auto block = Block();
        handler.Body.Body = std::move(block->Body);
        return handler;
    }

    // --- tokens ---------------------------------------------------------------------
    const Token& Peek(size_t ahead = 0) const { return tokens_[std::min(at_ + ahead, tokens_.size() - 1)]; }
    bool AtEnd() const { return Peek().Kind == TokenKind::End; }
    // Names and texts do not match, so a quoted "(" is not taken for a parenthesis.
    bool Is(std::string_view text, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return (t.Kind == TokenKind::Punctuator || t.Kind == TokenKind::Keyword) && t.Text == text;
    }
    bool IsName(size_t ahead = 0) const { return Peek(ahead).Kind == TokenKind::Name; }
    // Stays on the End token once there, so reading on at the end of the source keeps returning
    // it.
    const Token& Next() {
        const Token& t = tokens_[at_];
        if (at_ + 1 < tokens_.size()) ++at_;
        return t;
    }
    bool Accept(std::string_view text) {
        if (!Is(text)) return false;
        Next();
        return true;
    }

    // Does not return, so callers need no else after it. The problem is noted first, as Unwind
    // itself carries nothing.
    [[noreturn]] void Fail(const Token& at, const std::string& message) {
        problems_.push_back({at.Line, at.Column, message});
        throw Unwind{};
    }

    static std::string Describe(const Token& t) {
        switch (t.Kind) {
            case TokenKind::End: return "the end of the script";
            case TokenKind::Number: return "a number";
            case TokenKind::Text: return "a text";
            case TokenKind::Name: return "'" + t.Text + "'";
            default: return "'" + t.Text + "'";
        }
    }

    void Expect(std::string_view text, const std::string& where) {
        if (!Accept(text)) Fail(Peek(), "expected '" + std::string(text) + "' " + where + ", found " + Describe(Peek()));
    }

    std::string ExpectName(const std::string& what) {
        if (!IsName()) Fail(Peek(), "expected " + what + ", found " + Describe(Peek()));
        return Next().Text;
    }

    // A statement's end: ';', or where one may be left out (before '}', at
    // the end, or before a token on a later line).
    void EndStatement(const std::string& what) {
        // A '}' is left for the block it closes. With neither a ';' nor a line break between them,
        // "a = 1 b = 2" is a problem at b.
        if (Accept(";")) return;
        if (Is("}") || AtEnd() || Peek().NewlineBefore) return;
        Fail(Peek(), "expected ';' after " + what + ", found " + Describe(Peek()));
    }

    // An AS2 type annotation (": Number", ": mx.core.View"), read and left.
    void SkipType() {
        if (!Accept(":")) return;
        // "void" is a keyword to the lexer, so IsName alone would refuse it as a type.
        if (!IsName() && !Is("void")) Fail(Peek(), "expected a type name after ':', found " + Describe(Peek()));
        Next();
        while (Accept(".")) ExpectName("a type name after '.'");
    }

    // Counts a level for as long as the object lives, so that deep source ends in a problem rather
    // than in an exhausted stack. One parenthesis costs three levels: Assignment, Unary and
    // Primary hold one each.
    struct Depth {
        explicit Depth(Parser& p) : parser(p) {
            // The count has gone up before Fail throws, and the destructor does not run then; the
            // recovery code restores it.
            if (++parser.depth_ > kMaxNesting) {
                parser.Fail(parser.Peek(), "nested deeper than " + std::to_string(kMaxNesting) + " levels");
            }
        }
        ~Depth() { --parser.depth_; }
        Parser& parser;
    };

    // --- statements -----------------------------------------------------------------
    std::unique_ptr<Stmt> StatementOrRecover() {
        const size_t start = at_;
        const int depth = depth_, elseIfs = elseIfs_;
        try {
            return Statement();
        } catch (const Unwind&) {
            // Puts back what the failed statement left behind: an else-if count that was not
            // undone, or the level of a Depth that threw in its constructor.
            depth_ = depth;
            elseIfs_ = elseIfs;
            // Resume after the next ';' or '}', or at a line that starts a
            // statement, having moved at least one token.
            if (at_ == start) Next();
            while (!AtEnd()) {
                if (Accept(";")) break;
                if (Is("}")) {
                    if (depth_ == 0) Next();
                    break;
                }
                // A line break ends the skipping, so that an error in one line need not hide those
                // of the next.
                if (Peek().NewlineBefore) break;
                Next();
            }
            return nullptr;
        }
    }

    std::unique_ptr<Stmt> Make(StmtKind kind, const Token& at) {
        auto s = std::make_unique<Stmt>();
        s->Kind = kind;
        s->Line = at.Line;
        s->Column = at.Column;
        return s;
    }

    std::unique_ptr<Stmt> Statement() {
        Depth depth(*this);
        const Token& t = Peek();
        // Keywords not handled in this branch, such as new, this or typeof, go on to the
        // expression statement at the end.
        if (t.Kind == TokenKind::Keyword) {
            const std::string& k = t.Text;
            if (k == "var") {
                // The ending is read here and not in VarList, because a 'for' head uses VarList
                // too.
                auto s = VarList();
                EndStatement("the variable declaration");
                return s;
            }
            if (k == "if") return IfStatement();
            if (k == "while") {
                auto s = Make(StmtKind::While, Next());
                Expect("(", "after 'while'");
                s->A = Expression();
                Expect(")", "after the condition of 'while'");
                s->Then = Statement();
                return s;
            }
            if (k == "do") {
                auto s = Make(StmtKind::DoWhile, Next());
                s->Then = Statement();
                if (!Accept("while")) Fail(Peek(), "expected 'while' after the body of 'do', found " + Describe(Peek()));
                Expect("(", "after 'while'");
                s->A = Expression();
                Expect(")", "after the condition of 'do ... while'");
                // Optional even with more on the same line, so EndStatement is not used.
                Accept(";");
                return s;
            }
            if (k == "for") return ForStatement();
            if (k == "break" || k == "continue") {
                auto s = Make(k == "break" ? StmtKind::Break : StmtKind::Continue, Next());
                EndStatement("'" + k + "'");
                return s;
            }
            if (k == "return") {
                auto s = Make(StmtKind::Return, Next());
                // The value must start on the same line: "return", a line break and "x" give a
                // return without a value, then a statement x.
                if (!Is(";") && !Is("}") && !AtEnd() && !Peek().NewlineBefore) s->A = Expression();
                EndStatement("'return'");
                return s;
            }
            // Without a name after it, 'function' is left to Primary as an expression.
            if (k == "function" && Peek(1).Kind == TokenKind::Name) {
                auto s = Make(StmtKind::FunctionDecl, t);
                Next();
                s->Fn = FunctionRest(t, ExpectName("the function's name"));
                return s;
            }
            if (k == "switch") return SwitchStatement();
            if (k == "throw") {
                auto s = Make(StmtKind::Throw, Next());
                // Unlike with 'return', a value is required, and it has to start on the same line.
                if (Is(";") || Is("}") || AtEnd() || Peek().NewlineBefore) {
                    Fail(Peek(), "expected the value to throw after 'throw'");
                }
                s->A = Expression();
                EndStatement("'throw'");
                return s;
            }
            if (k == "try") return TryStatement();
            if (k == "with") {
                auto s = Make(StmtKind::With, Next());
                Expect("(", "after 'with'");
                s->A = Expression();
                Expect(")", "after the object of 'with'");
                s->Then = Statement();
                return s;
            }
            if (k == "class" || k == "interface") return ClassDefinition();
            // Primary would refuse these keywords too, but with a more general message.
            if (k == "import") Fail(t, "'import' of other files is not supported: give the whole program in one source");
            if (k == "case" || k == "default") Fail(t, "'" + k + "' outside a 'switch'");
            if (k == "else") Fail(t, "'else' without an 'if'");
            if (k == "catch" || k == "finally") Fail(t, "'" + k + "' without a 'try'");
        }
        // At the start of a statement '{' opens a block; an object literal needs a place where an
        // expression is already expected.
        if (t.Kind == TokenKind::Punctuator && t.Text == "{") return Block();
        if (t.Kind == TokenKind::Punctuator && t.Text == ";") return Make(StmtKind::Empty, Next());
        // Both words are names to the lexer. The '(' makes them statements; without one they are
        // read as ordinary variables.
        if (t.Kind == TokenKind::Name && (t.Text == "tellTarget" || t.Text == "ifFrameLoaded") && Is("(", 1)) {
            auto s = Make(t.Text == "tellTarget" ? StmtKind::TellTarget : StmtKind::IfFrameLoaded, t);
            const std::string name = Next().Text;
            Expect("(", "after '" + name + "'");
            s->A = Expression();
            Expect(")", "after the argument of '" + name + "'");
            s->Then = Statement();
            return s;
        }
        auto s = Make(StmtKind::Expression, t);
        s->A = Expression();
        EndStatement("the expression");
        return s;
    }

    std::string DottedName(const std::string& what) {
        std::string name = ExpectName(what);
        while (Accept(".")) name += "." + ExpectName(what);
        return name;
    }

    std::unique_ptr<Stmt> ClassDefinition() {
        // Statement holds one level itself, so 1 is an outermost statement, and a class in a block
        // inside another statement sees 2 or more.
        if (depth_ > 1) Fail(Peek(), "a class is defined at the top of its source, not inside a block or function");
        auto s = Make(StmtKind::Class, Peek());
        s->Class = std::make_unique<ClassDef>();
        ClassDef& c = *s->Class;
        c.Interface = Next().Text == "interface";
        c.Name = DottedName(c.Interface ? "the interface's name" : "the class's name");
        if (Accept("extends")) c.Extends = DottedName("the name of the class it extends");
        if (!c.Interface && Accept("implements")) {
            do {
                c.Implements.push_back(DottedName("the name of an interface"));
            } while (Accept(","));
        }
        Expect("{", "to open the body of '" + c.Name + "'");
        // An error in a member's head unwinds out of the class and drops it whole; errors inside a
        // method's body are caught statement by statement in FunctionRest.
        while (!Accept("}")) {
            if (AtEnd()) Fail(Peek(), "expected '}' to close '" + c.Name + "'");
            ClassMember m;
            m.Line = Peek().Line;
            m.Column = Peek().Column;
            // Attributes, read and kept where they matter.
            while (IsName() && (Peek().Text == "static" || Peek().Text == "public" || Peek().Text == "private" ||
                                Peek().Text == "dynamic" || Peek().Text == "intrinsic")) {
                // Of the attributes, 'static' alone leaves a mark in the tree; order and repeats
                // do not matter.
                if (Next().Text == "static") m.Static = true;
            }
            // One 'var' declares one member: a ',' after it ends in the Fail below.
            if (Accept("var")) {
                m.Name = ExpectName("a member variable's name");
                SkipType();
                if (Accept("=")) m.Value = Assignment();
                Accept(";");
            } else if (Is("function")) {
                const Token& at = Next();
                // A second name has to follow: "function get size()" is a getter, "function get()"
                // a method named get.
                if (!c.Interface && IsName() && (Peek().Text == "get" || Peek().Text == "set") &&
                    Peek(1).Kind == TokenKind::Name) {
                    m.Accessor = Next().Text;
                }
                m.Name = ExpectName("a method's name");
                if (c.Interface) {
                    // A method's signature only.
                    Expect("(", "after the method's name");
                    while (!Accept(")")) {
                        if (AtEnd()) Fail(Peek(), "expected ')' after the parameters");
                        Next();
                    }
                    SkipType();
                    Accept(";");
                    // Goes round the push below, so an interface's method signatures do not enter
                    // Members.
                    continue;
                }
                m.Fn = FunctionRest(at, m.Name);
                // Checked after the body, since the parameters are known once FunctionRest has
                // returned; the problem is placed at 'function'.
                if (m.Accessor == "get" && !m.Fn->Params.empty()) Fail(at, "a getter takes no parameter");
                if (m.Accessor == "set" && m.Fn->Params.size() != 1) Fail(at, "a setter takes one parameter");
            } else if (Accept(";")) {
                continue;
            } else {
                Fail(Peek(), "expected 'var' or 'function' in the body of '" + c.Name + "', found " + Describe(Peek()));
            }
            c.Members.push_back(std::move(m));
        }
        return s;
    }

    std::unique_ptr<Stmt> Block() {
        // Callers have made sure that the current token is '{'; it is taken here without a test.
        auto s = Make(StmtKind::Block, Next());
        while (!Is("}")) {
            if (AtEnd()) Fail(Peek(), "expected '}' to close the block opened at line " + std::to_string(s->Line));
            // Throws without a new problem. The nearest StatementOrRecover catches it, the block
            // around that throws again, and so on out to the top loop, which stops at the same
            // limit.
            if (problems_.size() >= kMaxCompileProblems) throw Unwind{};
            if (auto statement = StatementOrRecover()) s->Body.push_back(std::move(statement));
        }
        Next();
        return s;
    }

    // noIn is for the head of 'for', where an 'in' after the value must not be read as an
    // operator.
    std::unique_ptr<Stmt> VarList(bool noIn = false) {
        auto s = Make(StmtKind::Var, Next());
        do {
            std::string name = ExpectName("a variable name after 'var'");
            SkipType();
            std::unique_ptr<Expr> value;
            // A variable without '=' is still listed, with a null value.
            if (Accept("=")) value = Assignment(noIn);
            s->Vars.emplace_back(std::move(name), std::move(value));
        } while (Accept(","));
        return s;
    }

    std::unique_ptr<Stmt> IfStatement() {
        auto s = Make(StmtKind::If, Next());
        Expect("(", "after 'if'");
        s->A = Expression();
        Expect(")", "after the condition of 'if'");
        s->Then = Statement();
        // The innermost open 'if' gets to look first, so an 'else' belongs to the nearest one.
        if (Accept("else")) {
            // else if goes on at the same depth, up to a chain's length.
            if (Is("if")) {
                // IfStatement is called directly, not through Statement, so a long chain does not
                // use up nesting levels; elseIfs_ bounds the recursion instead.
                if (++elseIfs_ > kMaxChain) Fail(Peek(), "more than " + std::to_string(kMaxChain) + " 'else if' in a row");
                s->Else = IfStatement();
                --elseIfs_;
            } else {
                s->Else = Statement();
            }
        }
        return s;
    }

    std::unique_ptr<Stmt> ForStatement() {
        const Token& at = Next();
        Expect("(", "after 'for'");
        std::unique_ptr<Stmt> init;
        if (Is("var")) {
            // A ':' settles nothing yet: "var i:Number in o" and "var i:Number = 0;" start alike.
            // So the name and type are read on trial.
            if (IsName(1) && (Is("in", 2) || (Is(":", 2)))) {
                // for (var name in ...) or for (var name:Type in ...)
                const size_t mark = at_;
                Next();
                std::string name = Next().Text;
                SkipType();
                if (Accept("in")) {
                    auto s = Make(StmtKind::ForIn, at);
                    s->Name = std::move(name);
                    s->DeclaresVar = true;
                    s->A = Expression();
                    Expect(")", "after the object of 'for ... in'");
                    s->Then = Statement();
                    return s;
                }
                // Not a 'for ... in' after all: back to 'var', and VarList reads the same tokens
                // again.
                at_ = mark;
            }
            init = VarList(true);
        } else if (!Is(";")) {
            // noIn keeps "k in o" from becoming one binary expression, so that the 'in' is still
            // there for Accept.
            auto target = Expression(true);
            if (Accept("in")) {
                if (target->Kind != ExprKind::Name && target->Kind != ExprKind::Member && target->Kind != ExprKind::Index) {
                    Fail(at, "the variable of 'for ... in' must be a name or a member");
                }
                auto s = Make(StmtKind::ForIn, at);
                s->Target = std::move(target);
                s->A = Expression();
                Expect(")", "after the object of 'for ... in'");
                s->Then = Statement();
                return s;
            }
            init = Make(StmtKind::Expression, at);
            init->A = std::move(target);
        }
        // Parts left out stay null, so "for (;;)" has no Init, A or C.
        auto s = Make(StmtKind::For, at);
        s->Init = std::move(init);
        Expect(";", "after the start of 'for'");
        if (!Is(";")) s->A = Expression();
        Expect(";", "after the condition of 'for'");
        if (!Is(")")) s->C = Expression();
        Expect(")", "after the step of 'for'");
        s->Then = Statement();
        return s;
    }

    std::unique_ptr<Stmt> SwitchStatement() {
        auto s = Make(StmtKind::Switch, Next());
        Expect("(", "after 'switch'");
        s->A = Expression();
        Expect(")", "after the value of 'switch'");
        Expect("{", "to open the cases of 'switch'");
        bool seenDefault = false;
        while (!Accept("}")) {
            const Token& t = Peek();
            SwitchCase c;
            c.Line = t.Line;
            c.Column = t.Column;
            if (Accept("case")) {
                c.Test = Expression();
            } else if (Accept("default")) {
                if (seenDefault) Fail(t, "a second 'default' in one 'switch'");
                seenDefault = true;
            } else {
                Fail(t, "expected 'case', 'default' or '}' in 'switch', found " + Describe(t));
            }
            Expect(":", "after the case");
            // A case may have an empty body: "case 1: case 2: f();" gives two entries, the first
            // without statements.
            while (!Is("case") && !Is("default") && !Is("}")) {
                if (AtEnd()) Fail(Peek(), "expected '}' to close the 'switch' at line " + std::to_string(s->Line));
                if (auto statement = StatementOrRecover()) c.Body.push_back(std::move(statement));
            }
            s->Cases.push_back(std::move(c));
        }
        return s;
    }

    std::unique_ptr<Stmt> TryStatement() {
        auto s = Make(StmtKind::Try, Next());
        if (!Is("{")) Fail(Peek(), "expected '{' after 'try', found " + Describe(Peek()));
        s->Then = Block();
        // The catch block goes into Else and its variable into Name; a null Else means there is no
        // catch.
        if (Accept("catch")) {
            Expect("(", "after 'catch'");
            s->Name = ExpectName("the name of the caught value");
            SkipType();
            Expect(")", "after the name of the caught value");
            if (!Is("{")) Fail(Peek(), "expected '{' after 'catch (...)', found " + Describe(Peek()));
            s->Else = Block();
        }
        if (Accept("finally")) {
            if (!Is("{")) Fail(Peek(), "expected '{' after 'finally', found " + Describe(Peek()));
            s->Finally = Block();
        }
        if (!s->Else && !s->Finally) Fail(Peek(), "expected 'catch' or 'finally' after the 'try' block");
        return s;
    }

    // Takes over at the '(' for declarations, methods and function expressions alike; name is
    // empty for a function expression without one.
    std::unique_ptr<Function> FunctionRest(const Token& at, std::string name) {
        auto fn = std::make_unique<Function>();
        fn->Name = std::move(name);
        fn->Line = at.Line;
        fn->Column = at.Column;
        Expect("(", "after the function's name");
        if (!Is(")")) {
            do {
                fn->Params.push_back(ExpectName("a parameter name"));
                SkipType();
            } while (Accept(","));
        }
        Expect(")", "after the parameters");
        SkipType();
        if (!Is("{")) Fail(Peek(), "expected '{' to open the function's body, found " + Describe(Peek()));
        const int line = Next().Line;
        while (!Is("}")) {
            if (AtEnd()) Fail(Peek(), "expected '}' to close the function opened at line " + std::to_string(line));
            if (problems_.size() >= kMaxCompileProblems) throw Unwind{};
            if (auto statement = StatementOrRecover()) fn->Body.push_back(std::move(statement));
        }
        Next();
        return fn;
    }

    // --- expressions ----------------------------------------------------------------
    std::unique_ptr<Expr> MakeExpr(ExprKind kind, const Token& at) {
        auto e = std::make_unique<Expr>();
        e->Kind = kind;
        e->Line = at.Line;
        e->Column = at.Column;
        return e;
    }

    // A Sequence is made when a ',' follows; otherwise the operand is returned as it is. Where
    // commas separate, as in arguments and array elements, Assignment is called instead.
    std::unique_ptr<Expr> Expression(bool noIn = false) {
        const Token& at = Peek();
        auto first = Assignment(noIn);
        if (!Is(",")) return first;
        auto seq = MakeExpr(ExprKind::Sequence, at);
        seq->Items.push_back(std::move(first));
        while (Accept(",")) seq->Items.push_back(Assignment(noIn));
        return seq;
    }

    static bool Assignable(const Expr& e) {
        return e.Kind == ExprKind::Name || e.Kind == ExprKind::Member || e.Kind == ExprKind::Index;
    }

    // The right side is another Assignment, so "a = b = 1" nests as a = (b = 1).
    std::unique_ptr<Expr> Assignment(bool noIn = false) {
        Depth depth(*this);
        const Token& at = Peek();
        auto target = Conditional(noIn);
        for (const std::string_view op : kAssignments) {
            if (!Is(op)) continue;
            const Token& opToken = Next();
            // Checked after the left side is parsed, so "1 + a = 2" fails at the '='.
            if (!Assignable(*target)) Fail(opToken, "the left side of '" + std::string(op) + "' cannot be assigned to");
            auto e = MakeExpr(ExprKind::Assign, at);
            e->Text = std::string(op);
            e->Items.push_back(std::move(target));
            e->Items.push_back(Assignment(noIn));
            return e;
        }
        return target;
    }

    std::unique_ptr<Expr> Conditional(bool noIn) {
        const Token& at = Peek();
        auto test = Binary(0, noIn);
        if (!Accept("?")) return test;
        auto e = MakeExpr(ExprKind::Conditional, at);
        e->Items.push_back(std::move(test));
        // Between '?' and ':' an 'in' cannot be mistaken for that of a 'for' head, so noIn is not
        // passed on.
        e->Items.push_back(Assignment());
        Expect(":", "between the branches of '?'");
        // Reading an Assignment here makes "a ? b : c ? d : e" group to the right.
        e->Items.push_back(Assignment(noIn));
        return e;
    }

    // A level reads its operands from the next tighter one and joins them in a loop. "a + b * c"
    // reads a, takes the '+', and the right operand, read at the '*' level, swallows b * c; "a - b
    // - c" groups as (a - b) - c.
    std::unique_ptr<Expr> Binary(size_t level, bool noIn) {
        if (level == kBinaryLevels.size()) return Unary();
        const Token& at = Peek();
        auto left = Binary(level + 1, noIn);
        for (int chain = 0;; ++chain) {
            // The tree gets one level deeper with each operator although this loop does not
            // recurse, so the length of a chain needs its own limit.
            if (chain > kMaxChain) Fail(Peek(), "more than " + std::to_string(kMaxChain) + " operators in a row");
            const auto& ops = kBinaryLevels[level];
            const auto op = std::find_if(ops.begin(), ops.end(), [&](std::string_view o) {
                return Is(o) && !(noIn && o == "in");
            });
            if (op == ops.end()) return left;
            Next();
            Depth depth(*this);
            // Levels 0 and 1 are '||' and '&&' in kBinaryLevels; moving them there means changing
            // this test.
            auto e = MakeExpr(level < 2 ? ExprKind::Logical : ExprKind::Binary, at);
            e->Text = std::string(*op);
            e->Items.push_back(std::move(left));
            e->Items.push_back(Binary(level + 1, noIn));
            left = std::move(e);
        }
    }

    std::unique_ptr<Expr> Unary() {
        Depth depth(*this);
        const Token& t = Peek();
        for (const std::string_view op : {"!", "~", "-", "+", "typeof", "void", "delete"}) {
            if (!Is(op)) continue;
            Next();
            auto e = MakeExpr(ExprKind::Unary, t);
            e->Text = std::string(op);
            // The operand is another Unary, so "!!a" nests, and "-a * b" negates a before the
            // product is formed.
            e->Items.push_back(Unary());
            if (op == "delete" && !Assignable(*e->Items[0])) Fail(t, "'delete' takes a name or a member");
            return e;
        }
        if (Is("++") || Is("--")) {
            Next();
            auto e = MakeExpr(ExprKind::Update, t);
            e->Text = t.Text;
            e->Prefix = true;
            e->Items.push_back(Unary());
            if (!Assignable(*e->Items[0])) Fail(t, "'" + t.Text + "' needs a name or a member");
            return e;
        }
        auto e = Postfix();
        return e;
    }

    std::unique_ptr<Expr> Postfix() {
        auto e = CallOrMember();
        // After a line break the "++" belongs to what follows: "a", a line break and "++b" are two
        // statements.
        if ((Is("++") || Is("--")) && !Peek().NewlineBefore) {
            const Token& t = Next();
            if (!Assignable(*e)) Fail(t, "'" + t.Text + "' needs a name or a member");
            auto u = MakeExpr(ExprKind::Update, t);
            // Placed at the start of the operand rather than at the operator.
            u->Line = e->Line;
            u->Column = e->Column;
            u->Text = t.Text;
            u->Items.push_back(std::move(e));
            return u;
        }
        return e;
    }

    // The '(' is already taken. Arguments go after the callee, which is Items[0].
    void Arguments(Expr& call, const std::string& callee) {
        if (!Is(")")) {
            do {
                call.Items.push_back(Assignment());
            } while (Accept(","));
        }
        Expect(")", "after the arguments of the call to " + callee);
    }

    static std::string CalleeName(const Expr& e) {
        if (e.Kind == ExprKind::Name) return "'" + e.Text + "'";
        if (e.Kind == ExprKind::Member) return "'" + e.Text + "'";
        return "a function";
    }

    std::unique_ptr<Expr> CallOrMember() {
        std::unique_ptr<Expr> e;
        const Token& at = Peek();
        if (Is("new")) {
            Next();
            Depth depth(*this);
            // MemberOnly stops at the first '(', so in "new a.b(1).c()" the (1) goes to 'new', and
            // Suffixes then applies .c() to the new object.
            auto callee = MemberOnly();
            e = MakeExpr(ExprKind::New, at);
            // Taken before callee is moved into the node.
            const std::string name = CalleeName(*callee);
            e->Items.push_back(std::move(callee));
            // "new Foo" without parentheses is accepted; the node then holds the callee alone.
            if (Accept("(")) Arguments(*e, name);
        } else {
            e = Primary();
        }
        return Suffixes(std::move(e), true);
    }

    std::unique_ptr<Expr> MemberOnly() {
        // For "new new A(1)(2)" the inner 'new' takes (1) and the outer one takes (2).
        if (Is("new")) {
            const Token& at = Next();
            Depth depth(*this);
            auto callee = MemberOnly();
            auto e = MakeExpr(ExprKind::New, at);
            const std::string name = CalleeName(*callee);
            e->Items.push_back(std::move(callee));
            if (Accept("(")) Arguments(*e, name);
            return e;
        }
        return Suffixes(Primary(), false);
    }

    // Wraps e once per suffix, from left to right: "a.b[c](d)" becomes a call whose first item is
    // an index, whose first item is the member b of a. With calls false a '(' is left for the
    // caller.
    std::unique_ptr<Expr> Suffixes(std::unique_ptr<Expr> e, bool calls) {
        for (int chain = 0;; ++chain) {
            const Token& t = Peek();
            // As in Binary, the loop deepens the tree without recursing, so the chain is counted.
            if (chain > kMaxChain) Fail(t, "more than " + std::to_string(kMaxChain) + " member accesses and calls in a row");
            if (Accept(".")) {
                const Token& name = Peek();
                // Keywords are allowed after '.', so "a.default" is a member named default.
                if (name.Kind != TokenKind::Name && name.Kind != TokenKind::Keyword) {
                    Fail(name, "expected a member name after '.', found " + Describe(name));
                }
                Next();
                auto m = MakeExpr(ExprKind::Member, t);
                m->Line = e->Line;
                m->Column = e->Column;
                m->Text = name.Text;
                m->Items.push_back(std::move(e));
                e = std::move(m);
            } else if (Accept("[")) {
                auto m = MakeExpr(ExprKind::Index, t);
                m->Line = e->Line;
                m->Column = e->Column;
                m->Items.push_back(std::move(e));
                m->Items.push_back(Expression());
                Expect("]", "after the index");
                e = std::move(m);
            } else if (calls && Is("(")) {
                Next();
                auto c = MakeExpr(ExprKind::Call, t);
                c->Line = e->Line;
                c->Column = e->Column;
                const std::string name = CalleeName(*e);
                c->Items.push_back(std::move(e));
                Arguments(*c, name);
                e = std::move(c);
            } else {
                return e;
            }
        }
    }

    std::unique_ptr<Expr> Primary() {
        Depth depth(*this);
        const Token& t = Peek();
        switch (t.Kind) {
            case TokenKind::Number: {
                auto e = MakeExpr(ExprKind::Number, Next());
                e->Number = t.Number;
                return e;
            }
            case TokenKind::Text: {
                auto e = MakeExpr(ExprKind::Text, Next());
                e->Text = t.Text;
                return e;
            }
            case TokenKind::Name: {
                Next();
                // "undefined" is a name to the lexer and turns into a node of its own here; after
                // a '.' it stays a member name.
                if (t.Text == "undefined") return MakeExpr(ExprKind::Undefined, t);
                auto e = MakeExpr(ExprKind::Name, t);
                e->Text = t.Text;
                return e;
            }
            case TokenKind::Keyword:
                if (t.Text == "true" || t.Text == "false") {
                    auto e = MakeExpr(ExprKind::Boolean, Next());
                    // true is kept as 1 and false as 0.
                    e->Number = t.Text == "true";
                    return e;
                }
                if (t.Text == "null") return MakeExpr(ExprKind::Null, Next());
                if (t.Text == "this") return MakeExpr(ExprKind::This, Next());
                if (t.Text == "function") {
                    Next();
                    auto e = MakeExpr(ExprKind::FunctionExpr, t);
                    std::string name = IsName() ? Next().Text : std::string();
                    e->Fn = FunctionRest(t, std::move(name));
                    return e;
                }
                break;
            case TokenKind::Punctuator:
                if (t.Text == "(") {
                    Next();
                    // Parentheses leave no node; the shape of the tree holds the grouping.
                    auto e = Expression();
                    Expect(")", "to close the parenthesis");
                    return e;
                }
                if (t.Text == "[") return ArrayLiteral();
                if (t.Text == "{") return ObjectLiteral();
                break;
            case TokenKind::End:
                break;
        }
        // Reached by End and by the keywords and punctuators that start no expression. Fail does
        // not return, so no value follows.
        Fail(t, "expected an expression, found " + Describe(t));
    }

    std::unique_ptr<Expr> ArrayLiteral() {
        auto e = MakeExpr(ExprKind::Array, Next());
        while (!Accept("]")) {
            // "[1,,2]" gives 1, undefined and 2: the first ',' is taken after the 1, the second
            // counts as an element. "[1,]" has one element.
            if (Is(",")) {
                e->Items.push_back(MakeExpr(ExprKind::Undefined, Next()));
                continue;
            }
            e->Items.push_back(Assignment());
            if (!Is("]")) Expect(",", "between the elements of the array");
        }
        return e;
    }

    std::unique_ptr<Expr> ObjectLiteral() {
        auto e = MakeExpr(ExprKind::Object, Next());
        while (!Accept("}")) {
            const Token& key = Peek();
            std::string name;
            if (key.Kind == TokenKind::Name || key.Kind == TokenKind::Keyword || key.Kind == TokenKind::Text) {
                name = key.Text;
            } else if (key.Kind == TokenKind::Number) {
                name = NumberKey(key.Number);
            } else {
                Fail(key, "expected a member name in the object, found " + Describe(key));
            }
            Next();
            Expect(":", "after the member name '" + name + "'");
            // Keys[i] names Items[i], so both lists must grow together.
            e->Keys.push_back(std::move(name));
            e->Items.push_back(Assignment());
            // A ',' before the '}' is accepted and adds nothing.
            if (!Is("}")) Expect(",", "between the members of the object");
        }
        return e;
    }

    // A number used as a member name, written as a script writes it.
    static std::string NumberKey(double n) {
        // Whole numbers are written without a fraction: 0x10 gives "16". The bounds keep the cast
        // inside int64_t; beyond them, "%.15g" writes 1e15 as "1e+15".
        if (n < 1e15 && n > -1e15 && n == std::floor(n)) return std::to_string(static_cast<int64_t>(n));
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", n);
        return text;
    }

    std::vector<Token> tokens_;
    std::vector<CompileProblem>& problems_;
    // Index of the next token, at most that of the End token.
    size_t at_ = 0;
    // Levels held by live Depth objects, for statements and expressions together.
    int depth_ = 0;
    // 'else if' links open at the moment; IfStatement counts them up and down by hand.
    int elseIfs_ = 0;
};

}  // namespace

std::vector<Handler> ParseHandlers(std::string_view source, std::vector<CompileProblem>& problems) {
    // The whole source is split first, so the lexer's problems stand before the parser's in the
    // list, which is not sorted by line.
    std::vector<Token> tokens = Tokenize(source, problems);
    return Parser(std::move(tokens), problems).RunHandlers();
}

// The Program comes back even after problems, without the statements that failed, so look at
// problems before using it.
Program Parse(std::string_view source, std::vector<CompileProblem>& problems) {
    std::vector<Token> tokens = Tokenize(source, problems);
    return Parser(std::move(tokens), problems).Run();
}

}  // namespace marblewick::script
