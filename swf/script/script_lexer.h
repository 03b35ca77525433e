// The tokens of ActionScript source text: names, keywords, numbers, texts
// and punctuators, each with its 1-based line and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <marblewick/swf/script/script_compiler.h>

namespace marblewick::script {

enum class TokenKind { Name, Keyword, Number, Text, Punctuator, End };

struct Token {
    TokenKind Kind = TokenKind::End;
    std::string Text;    // the name, keyword or punctuator; a text's value (UTF-8)
    double Number = 0;   // a number's value
    int Line = 1;
    int Column = 1;
    bool NewlineBefore = false;  // a line ends between this token and the one before
};

// Splits source into tokens ending with one of kind End. Problems (a text
// without its closing quote, a character no token starts with) are added to
// problems, and the lexer goes on after them.
std::vector<Token> Tokenize(std::string_view source, std::vector<CompileProblem>& problems);

// Whether text is a reserved word of the language.
bool IsKeyword(std::string_view text);

}  // namespace marblewick::script
