#pragma once
#include <string>

#include "platform/framebuffer.h"

namespace quelvor {

// The framebuffer as a PNG image: 4-bit indexed colour with the current 16-entry
// palette (entry 0 is the background). Empty when the encoder fails.
std::string presentPng(const Framebuffer& screen);

// Writes presentPng to a file; false when encoding or writing fails.
bool writePngFile(const Framebuffer& screen, const std::string& path);

}  // namespace quelvor
