#pragma once
// Text pixel art (".pxa"): a small picture drawn as lines of characters.
//
//   # a comment
//   color . 00000000        one character and its colour as 0xAARRGGBB hex
//   color w FFFFFFFF
//   scale 2                 optional: each character becomes 2 x 2 pixels
//   pixels                  every following line is one row of the picture
//   ..ww..
//   .wwww.
//
// Rows must all have the same length and use declared characters only.

#include <string>

#include "tools/contentgen/Picture.h"

namespace contentgen {

// Parses the text into a picture; false with the reason (and line number) in
// error.
bool ParsePixelArt(const std::string& text, Picture& out, std::string& error);
// Reads the file and parses it.
bool LoadPixelArt(const std::string& path, Picture& out, std::string& error);

}  // namespace contentgen
