#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A request and its answer are each one line of words: the first names the request (or the
// outcome), the others are its arguments, any bytes at all. A second plain start sends the
// line "show", and is answered "shown".
using ChannelWords = std::vector<std::string>;
inline constexpr const char* ShowRequest = "show";
inline constexpr const char* ShownAnswer = "shown";
// --pick's request; answered "shown" once the window is forward, else "not-forward".
inline constexpr const char* PickRequest = "pick";
inline constexpr const char* NotForwardAnswer = "not-forward";

// A request line longer than this, its LF counted, is no line of ours: the longest a client
// makes is a name or a body of some kilobytes.
inline constexpr std::size_t LongestRequestLine = std::size_t{64} * 1024;
// An answer holds at most a book's titles or one body: far below this.
inline constexpr std::size_t LongestAnswerLine = std::size_t{16} * 1024 * 1024;

// The words as one line, LF at its end: separated by single spaces, each byte of a word that
// is a control character, a space or '%' written as %XX, an empty word as '%' alone.
std::string EncodeChannelLine(const ChannelWords& words);
// The words of line, its LF taken off; nothing when it is not a line EncodeChannelLine makes.
std::optional<ChannelWords> DecodeChannelLine(std::string_view line);
