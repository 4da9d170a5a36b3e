#pragma once

#include <QString>
#include <string>

class QKeyEvent;

// Text crosses between the entry files (8-bit Windows-1252 bytes) and the widgets
// (Unicode) here and nowhere else.

// Bytes 0x80 to 0x9F become their Windows-1252 characters (the five the code page leaves
// open become the control characters of the same number); character 26 is dropped.
QString FromWindows1252(const std::string& bytes);

// Text is taken in its composed form, so a letter typed as a base and an accent that the code
// page holds as one letter is kept. A character as the user sees it (a base with its marks,
// an emoji, a flag) that the code page cannot hold becomes one "?"; character 26 is dropped,
// since the entry text file's reader takes it as the end of the file.
std::string ToWindows1252(const QString& text);

// How many characters of text, counted as the user sees them, ToWindows1252 turns into "?".
int UnstorableCharacters(const QString& text);

// The character a key press types as the entry files see it: CR (13) for Enter and
// Return, else its one Windows-1252 byte; 0 when it types none.
char TypedCharacter(const QKeyEvent* event);
