#pragma once

#include <string>
#include <utility>
#include <vector>

// Entries as (title, body) pairs, in the book's order.
using Entries = std::vector<std::pair<std::string, std::string>>;

// The entry text file (scard.txt) that holds entries, each body as given: its lines joined
// by CR LF.
std::string TextFileOf(const Entries& entries);
