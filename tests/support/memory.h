// The test process's own memory, for the runs that check it stays steady.
#pragma once

namespace testsupport {

// Bytes of the process resident in memory now (0 when the system does not say).
long ResidentBytes();

}  // namespace testsupport
