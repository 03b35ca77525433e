// The syntax tree of an ActionScript source: expressions, statements and
// functions, each node with the line and column it starts at.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace marblewick::script {

struct Function;

enum class ExprKind {
    Number,       // Number
    Text,         // Text
    Boolean,      // Number: 1 or 0
    Null,
    Undefined,
    Name,         // Text: the name
    This,
    Array,        // Items: the elements
    Object,       // Keys and Items: the members
    FunctionExpr, // Fn
    Unary,        // Text: "!", "~", "-", "+", "typeof", "void", "delete"; Items[0]
    Binary,       // Text: the operator; Items[0], Items[1]
    Logical,      // Text: "&&" or "||"; Items[0], Items[1]
    Assign,       // Text: "=" or a compound operator; Items[0] the target, Items[1] the value
    Update,       // Text: "++" or "--"; Prefix; Items[0] the target
    Conditional,  // Items: condition, then, else
    Call,         // Items[0] the callee, then the arguments
    New,          // Items[0] the constructor, then the arguments
    Member,       // Items[0] the object; Text: the member's name
    Index,        // Items[0] the object, Items[1] the key
    Sequence,     // Items: evaluated in order, the last one's value
};

struct Expr {
    ExprKind Kind = ExprKind::Undefined;
    int Line = 1;
    int Column = 1;
    double Number = 0;
    std::string Text;
    bool Prefix = false;
    std::vector<std::unique_ptr<Expr>> Items;
    std::vector<std::string> Keys;
    std::unique_ptr<Function> Fn;
};

enum class StmtKind {
    Empty,
    Expression,  // A
    Var,         // Vars
    Block,       // Body
    If,          // A the condition; Then, Else
    While,       // A; Then the body
    DoWhile,     // Then the body; A
    For,         // Init (a Var or Expression statement, or none); A, C (update); Then
    ForIn,       // Name (the variable; DeclaresVar for "var"), or Target; A the object; Then
    Break,
    Continue,
    Return,      // A (or none)
    FunctionDecl,  // Fn
    Switch,      // A; Cases
    Throw,       // A
    Try,         // Then (the try block), Name (the catch variable), Else (catch block), Finally
    With,        // A; Then
    TellTarget,  // A the target; Then
    IfFrameLoaded,  // A the frame; Then
    Class,       // Class: an AS2 class or interface
};

struct Stmt;

// A member of an AS2 class: a variable (with its initial value, if any) or a
// method (Fn); static or of the instances.
struct ClassMember {
    std::string Name;
    bool Static = false;
    std::string Accessor;  // "get" or "set" for a property's method, else empty
    std::unique_ptr<Expr> Value;
    std::unique_ptr<Function> Fn;
    int Line = 1;
    int Column = 1;
};

struct ClassDef {
    bool Interface = false;
    std::string Name;                     // dotted: "com.example.Shape"
    std::string Extends;                  // empty for none
    std::vector<std::string> Implements;
    std::vector<ClassMember> Members;
};

struct SwitchCase {
    std::unique_ptr<Expr> Test;  // none for default
    std::vector<std::unique_ptr<Stmt>> Body;
    int Line = 1;
    int Column = 1;
};

struct Stmt {
    StmtKind Kind = StmtKind::Empty;
    int Line = 1;
    int Column = 1;
    std::unique_ptr<Expr> A;
    std::unique_ptr<Expr> C;
    std::unique_ptr<Expr> Target;
    std::unique_ptr<Stmt> Init;
    std::unique_ptr<Stmt> Then;
    std::unique_ptr<Stmt> Else;
    std::unique_ptr<Stmt> Finally;
    std::vector<std::unique_ptr<Stmt>> Body;
    std::vector<std::pair<std::string, std::unique_ptr<Expr>>> Vars;  // name, initial value or none
    std::vector<SwitchCase> Cases;
    std::string Name;
    bool DeclaresVar = false;
    std::unique_ptr<Function> Fn;
    std::unique_ptr<ClassDef> Class;
};

struct Function {
    std::string Name;  // empty for an anonymous function expression
    std::vector<std::string> Params;
    std::vector<std::unique_ptr<Stmt>> Body;
    int Line = 1;
    int Column = 1;
};

// A whole source: its statements.
struct Program {
    std::vector<std::unique_ptr<Stmt>> Body;
};

// An event handler of a placed clip: onClipEvent(load, enterFrame) { ... }
// or on(press, keyPress "<Enter>") { ... }, with the events as named.
struct Handler {
    bool OnClipEvent = true;  // onClipEvent(...), else on(...)
    std::vector<std::string> Events;
    std::string Key;  // the key of keyPress, as written ("<Enter>", "a")
    Program Body;
    int Line = 1;
    int Column = 1;
    std::vector<std::pair<int, int>> EventPlaces;  // line and column of each event
};

}  // namespace marblewick::script
