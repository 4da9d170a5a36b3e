#pragma once

#include <QString>
#include <string>

// Text crosses between the entry files (8-bit Windows-1252 bytes) and the widgets
// (Unicode) here and nowhere else.

// Bytes 0x80 to 0x9F become their Windows-1252 characters (the five the code page leaves
// open become the control characters of the same number); character 26 is dropped.
QString FromWindows1252(const std::string& bytes);

// A character that Windows-1252 cannot hold becomes "?"; character 26 is dropped, since
// the entry text file's reader takes it as the end of the file.
std::string ToWindows1252(const QString& text);
