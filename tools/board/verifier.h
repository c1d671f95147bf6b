// Plays submitted recordings through the game's rules. The rules keep module-level state, so
// each verification runs alone: in one of a pool of worker processes (this same program started
// with --verify-worker), or, with no workers, in this process one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "replay/verify.h"

namespace board {

enum class VerifyOutcome {
    Done,      // `result` holds the rules' verdict
    TooLong,   // the worker ran out of time and was replaced
    Failed,    // the worker ended without an answer (or none could be started)
};

struct VerifyAnswer {
    VerifyOutcome outcome = VerifyOutcome::Failed;
    replay::Verification result{};
    std::string identity;  // a verified game's GameIdentity, empty otherwise
};

// Starts `workers` worker processes of `program` (0: verify in this process). False and a
// message when one cannot be started.
bool StartVerifiers(int workers, const std::string& program, int timeoutMs, std::string& error);
// Ends the workers; safe to call twice.
void StopVerifiers();
// Verifies one recording of at most `maxFrames` frames; waits for a free worker.
VerifyAnswer Verify(const uint8_t* data, size_t size, uint32_t maxFrames);

// The worker's side: answers requests on standard input until it closes. The exit status.
int RunVerifierWorker();

}  // namespace board
