#pragma once

#include <cstddef>
#include <string>

// The entry slot file: fixed records ("slots") of SlotSize bytes, slot n holding entry n
// at byte n * SlotSize; slot 0 belongs to no entry. The file is never shortened. Each
// operation opens the file, does its work and closes it; every failure throws IoError.
inline constexpr const char* SlotFileName = "scards.dat";
inline constexpr std::size_t SlotSize = 1116;

// Every text field is one length byte followed by a fixed number of bytes.
inline constexpr std::size_t TitleLengthOffset = 0;
inline constexpr std::size_t TitleOffset = 1;
inline constexpr std::size_t TitleCapacity = 80;
inline constexpr std::size_t LengthTextLengthOffset = 81;
inline constexpr std::size_t LengthTextOffset = 82;
inline constexpr std::size_t LengthTextCapacity = 10;
// Part k (0 to 3) of the body: its length byte at PartLengthOffset + k * PartStride,
// its characters right after.
inline constexpr std::size_t PartLengthOffset = 92;
inline constexpr std::size_t PartStride = 256;
inline constexpr std::size_t PartCapacity = 255;
inline constexpr std::size_t PartCount = 4;
inline constexpr std::size_t BodyCapacity = PartCount * PartCapacity;

// Returns the title of slot n as stored, untrimmed.
// Throws code 100 ("Read beyond end of file") when slot n lies past the end of the file.
std::string ReadTitle(int n);

// Returns the body of slot n without its trailing characters of code 32 or below.
// Throws code 100 when slot n lies past the end of the file.
std::string ReadBody(int n);

// Writes slot n anew with the first 80 characters of title and zero bytes elsewhere,
// extending the file when needed. Always followed by WriteBody for the same n.
void WriteTitle(int n, const std::string& title);

// Stores body (its first 1020 characters, and its full length as decimal text) in slot
// n, keeping the slot's title.
void WriteBody(int n, const std::string& body);

// Removes entry n by moving every later entry one slot down, then lowers EntryCount
// and pulls CurrentEntry back to the last entry when it lay past it. The old last slot
// stays in the file.
void DeleteEntry(int n);
