#pragma once
// Firmware images of the 8080 machines, read from the machine's description.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

// Reads the description's image `name` into `area` of `size` bytes. The area
// is filled with FFh first, so where an image is missing or short the memory
// reads FFh, as an empty ROM socket does. An image that is not listed or
// cannot be read is reported (debug log and message) the first time only:
// `reported` keeps the names reported. True when the image was read.
bool ReadFirmware(const std::string& name, uint8_t* area, size_t size, std::set<std::string>& reported);
