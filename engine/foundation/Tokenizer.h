#pragma once
// The expression tokenizer of script commands and conditions, and the two
// comment strippers of script text.
//
// TokenizeExpression cuts a line into tokens, each the exact bytes it covers:
// identifiers, numbers, quoted strings, "&...;" entities and operators. Cuts
// fall on whitespace outside quotes; inside a chunk tokens follow one another
// with nothing between them ('a+b' is 'a', '+', 'b'). Operators match by
// longest match against a table that BuildOperatorTable fills once at start-up;
// until then every operator byte is dropped.
//
// Main thread only: the table is written at start-up and only read afterwards.

#include "engine/foundation/String.h"
#include "engine/foundation/UtilVector.h"

// Installs the engine's 49 operators as the operator table.
void BuildOperatorTable();

// Replaces the operator table by a copy of operators, sorted by decreasing
// byte length (so the first match is the longest one).
void SetOperatorTable(const NUtilVector<NString>& operators);

// Empties tokens and appends the tokens of text in order. Returns the number
// of chunks (whitespace bytes outside quotes, plus one), not of tokens.
int TokenizeExpression(const NString& text, NUtilVector<NString>& tokens);

// text without its "/*" ... "*/" comments. Comments do not nest, quotes are
// not recognised, an unclosed comment drops the rest of the text.
NString StripBlockComments(const NString& text);

// text without its "//" comments; each comment ends before the next newline,
// which stays.
NString StripLineComments(const NString& text);
