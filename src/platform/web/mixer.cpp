// There is no system volume on the web: every call fails, so "Gesamt" scales the program's
// own output instead (the same fall-back as a desktop without a mixer).
#include "platform/mixer.h"

namespace platform {

namespace {
const SystemVolumeOps* testOps = nullptr;  // a control installed by a test, or none
}  // namespace

void SilenceAlsaErrors() {}

bool OpenSystemVolume(int& channels) {
    long min = 0, max = 0;  // a test's control counts in steps of the 16-bit scale
    return testOps && testOps->open(channels, min, max);
}
bool ReadSystemVolume(uint16_t& left, uint16_t& right) {
    long l = 0, r = 0;
    if (!testOps || !testOps->read(l, r)) return false;
    left = static_cast<uint16_t>(l);
    right = static_cast<uint16_t>(r);
    return true;
}
bool WriteSystemVolume(uint16_t left, uint16_t right) {
    return testOps && testOps->write(left, right);
}
bool PlayerSystemVolume(uint16_t& left, uint16_t& right) { return ReadSystemVolume(left, right); }
void GiveBackSystemVolume() {}
bool HoldsSystemVolume() { return false; }
void CloseSystemVolume() {
    if (testOps) testOps->close();
}
void SetVolumeNoteFolder(const std::string&) {}
void UseSystemVolumeOps(const SystemVolumeOps* ops) { testOps = ops; }

// No system volume is changed, so there is none to put back after an unexpected end.
bool StartVolumeWatcher() { return true; }
void StopVolumeWatcher() {}

// The raw-range scaling belongs to a system control; none here uses it.

}  // namespace platform
