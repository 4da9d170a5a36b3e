#pragma once

#include <QString>
#include <string>

class QKeyEvent;

// Text crosses between the book (UTF-8, which the entry files and the file beside them hold;
// see platform/Unicode.h) and the widgets (Unicode) here and nowhere else.

// The widgets' text of the book's UTF-8.
QString FromBookText(const std::string& utf8);

// The book's UTF-8 of text. The book keeps any character but the control characters other
// than tab, CR and LF, which no file of the book holds: each becomes "?".
std::string ToBookText(const QString& text);

// How many characters of text ToBookText turns into "?".
int UnstorableCharacters(const QString& text);
// text with each character that ToBookText turns into "?" as "?": as long as text, so that a
// place in the one is the same place in the other.
QString AsStored(const QString& text);

// The character a key press types as the book sees it: CR (13) for Enter and Return, else its
// one byte when it types one ASCII character; 0 otherwise.
char TypedCharacter(const QKeyEvent* event);
