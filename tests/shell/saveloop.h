#pragma once

// The child side of the crash test: saves a changing project to one file, forever.

constexpr const char* kSaveLoopOption = "--save-loop";

int runSaveLoop(const char* path);
