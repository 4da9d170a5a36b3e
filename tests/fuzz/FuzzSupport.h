#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the fuzz targets share: a private working folder, the input as a file, and a check
// that aborts, so that libFuzzer (or the replay program) reports the input that broke it.

// The entry point each target defines; libFuzzer's main or ReplayMain.cpp calls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Makes a fresh temporary folder the working directory, once per process, and removes it
// when the process exits normally. Files written there are not synced: a sync proves
// nothing about parsing and would cost most of each run.
void EnterFuzzFolder();

// Writes size bytes from data as the whole content of name in the working directory.
void PutFuzzFile(const char* name, const std::uint8_t* data, std::size_t size);

// Aborts with what on standard error unless holds.
void Require(bool holds, const char* what);

// The input as text: its bytes, as they are.
std::string InputText(const std::uint8_t* data, std::size_t size);
