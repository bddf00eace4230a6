#pragma once
// defcompile: turns the readable source of a definition, an XML file, into a
// binary definition file (".ydd"). The build runs it on every source of a
// content folder (cmake/DefCompile.cmake).
//
//   defcompile SOURCE.xml OUTPUT
//
// The source's one root element becomes the file's root node: an element is
// a node named by the element, each attribute a key of it, child elements
// its children in order. So
//
//   <Coin>
//     <GUID GUID="80000020"/>
//     <Data>
//       <Datum Name="Value" Type="Int" Value="5"/>
//     </Data>
//   </Coin>
//
// compiles to a root "Coin" with the children "GUID" and "Data".
//
// The engine's XML reader forgives anything; the compiler does not. A source
// that is not well-formed, holds text outside attributes, repeats a key
// (keys ignore letter case), or holds what the engine's reader or the
// definition format would read differently or drop (a '>' in an attribute
// value or a comment, an unknown '&' entity, a name over 255 bytes, a value
// over the format's limit, a CDATA section, a DOCTYPE) stops with
// "SOURCE:LINE: message" and writes nothing.

#include <cstddef>
#include <cstdio>
#include <string>

class NDefFileNode;

// The tree a source describes. False with the offending line (1-based) and
// a message when the source is refused; root is then unspecified.
bool ParseDefinitionSource(const char* text, size_t length, NDefFileNode& root, int& errorLine,
                           std::string& errorMessage);

// Compiles one source file into output (replaced only once complete).
// Problems go to err as "SOURCE:LINE: message" or "SOURCE: message".
bool CompileDefinitionFile(const char* sourcePath, const char* outputPath, FILE* err);

// The command line; answers the exit code (0 done, 1 refused, 2 usage).
int RunDefCompile(int argc, const char* const* argv, FILE* err);
