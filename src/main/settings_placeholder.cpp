// Placeholder until the settings file lands: lets the other modules link.
#include "main/settings.h"
namespace shell {
SettingsData SettingsRecord{};
uint8_t SettingsReadBuffer[kSettingsSize];
uint8_t SettingsMissing = 1;
uint8_t SettingsSaveFailed = 0;
void LoadSettings() {}
void SaveSettings() {}
void SetDefaultSettings() {}
void ScrambleSettings(uint8_t*, size_t) {}
void DescrambleSettings(uint8_t*, size_t) {}
bool ReadSettingsFile(const std::string&) { return false; }
bool WriteSettingsFile(const std::string&, const uint8_t*, size_t) { return false; }
}  // namespace shell
