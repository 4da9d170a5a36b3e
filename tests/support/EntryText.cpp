/*
 * Builds an entry text file with CRLF lines: a header with the entry count, then the title, body
 * and endbody lines of each entry.
 */
#include "EntryText.h"

std::string TextFileOf(const Entries& entries) {
  std::string text = "-- Project Environment Data --\r\nRevision = 1.2\r\nNumber Phrases = " +
                     std::to_string(entries.size()) + "      \r\n";
  for (const auto& [title, body] : entries)
    text += "title    =" + title + "\r\nbody     =" + body + "\r\nendbody  =\r\n";
  return text;
}
