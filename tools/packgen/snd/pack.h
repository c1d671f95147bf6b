// Assembles the sound pack file image and writes review copies as WAVE files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace packgen::snd {

// 16-bit mono samples of every sound, indexed by sound number.
std::vector<std::vector<int16_t>> RenderAllSounds();

// The complete pack file image: magic, N = 35, H = 34, directory, then the sample blocks.
std::vector<uint8_t> BuildSoundPack(const std::vector<std::vector<int16_t>>& sounds);

// Writes a 16-bit mono 22050 Hz WAVE file; false when it cannot be written.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples);

// Writes bytes to a file; false when it cannot be written completely.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace packgen::snd
