// Code-point views of UTF-8 text, so the screenplay rules can count and match characters the
// way the window's renderer does (which counts UTF-16 code units).
#pragma once

#include <string>
#include <string_view>

namespace plotloom::exporter {

// Invalid sequences read as U+FFFD, so text from anywhere can be classified.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

// The renderer's whitespace: JavaScript's \s set.
bool is_space(char32_t c);
// Characters a regular expression's "." does not match.
bool is_line_terminator(char32_t c);
// UTF-16 code units of one code point: 2 outside the Basic Multilingual Plane.
int utf16_units(char32_t c);

std::u32string_view trim(std::u32string_view text);
std::string trim(std::string_view text);

bool starts_with(std::u32string_view text, std::u32string_view prefix);
// Compares ASCII letters case-insensitively; everything else exactly.
bool starts_with_ascii_nocase(std::u32string_view text, std::u32string_view prefix);

// Text for XML character data and attribute values; characters XML 1.0 cannot hold at all
// (controls other than tab, line feed and carriage return, and U+FFFE, U+FFFF) are dropped.
std::string xml_escaped(std::string_view text);

// One line for a one-line field: line ends and tabs become spaces.
std::string single_line(std::string_view text);

}  // namespace plotloom::exporter
