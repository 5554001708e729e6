// Numbers as the demonstration's texts write them: a float as its shortest
// decimal, as std::to_chars(first, last, value) writes it on every standard
// library; integers in decimal and in hexadecimal. Without printf, which the
// page's module would otherwise carry for these alone.
#pragma once

#include <string>

namespace texmap {

// The shortest decimal that reads back as the same float (std::to_chars).
std::string ShortestText(float value);

// The same, appended to `out`.
void AppendShortest(std::string& out, float value);

// The same, appended to `out`, computed here digit by digit for a standard
// library without the floating-point std::to_chars (WebAssembly's): exact
// integer arithmetic only, so the page's module carries neither printf nor
// strtof, and digit for digit std::to_chars's: the tests compare some
// 300,000 floats, and every positive finite float was compared once when it
// was written.
void AppendShortestWithoutToChars(std::string& out, float value);

// `value` in decimal, appended to `out`.
void AppendInteger(std::string& out, long long value);

// `value` in hexadecimal with at least `digits` digits (printf's "%0*x", or
// "%0*X" in upper case), appended to `out`.
enum class THexCase { lower, upper };
void AppendHex(std::string& out, unsigned long value, int digits, THexCase hexCase);

}  // namespace texmap
