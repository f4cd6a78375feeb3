// Our own farm picture for the demo base folder: the picture, each region's images beside it,
// and the region file that describes them.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// Writes stem.bmp and stem.dat; false with the reason when a file cannot be written.
bool WriteDemoFarmPicture(const std::filesystem::path& stem, std::string& error);

} // namespace kv
