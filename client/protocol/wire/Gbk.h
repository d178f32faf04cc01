#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvanth::wire {

// Conversions between the UTF-8 the programs work in and the GBK (code page
// 936) that travels on the wire and sits in the data files.  Bytes that
// cannot be converted become '?', so hostile input never throws.
std::string utf8ToGbk(std::string_view utf8);
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK, cut to at most maxBytes without splitting a double-byte
// character (a text field of N bytes takes only whole characters).
std::string utf8ToGbkCut(std::string_view utf8, std::size_t maxBytes);

// Cuts a GBK text to at most maxBytes without splitting a character.
std::string_view gbkCut(std::string_view gbk, std::size_t maxBytes);

}  // namespace corvanth::wire
