#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/DataFolder.h"

// What the fuzz targets share: a private data folder, the input as a file there, and a check
// that aborts, so that libFuzzer (or the replay program) reports the input that broke it.

// The entry point each target defines; libFuzzer's main or ReplayMain.cpp calls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A fresh temporary folder, made at the first call of the process and removed when it exits
// normally. Its files are reached through a file system that never syncs: a sync proves
// nothing about parsing and would cost most of each run.
const DataFolder& FuzzFolder();

// Writes size bytes from data as the whole content of name in FuzzFolder().
void PutFuzzFile(const char* name, const std::uint8_t* data, std::size_t size);

// Aborts with what on standard error unless holds.
void Require(bool holds, const char* what);

// The input as text: its bytes, as they are.
std::string InputText(const std::uint8_t* data, std::size_t size);
