// A verification worker that misbehaves on request, for the pool's tests: the body "hang"
// never gets an answer, "quit" ends the worker without one; any other body is "verified"
// with its length as the score. Speaks the pool's frames on standard input.
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

bool ReadAll(char* p, size_t n) {
    while (n > 0) {
        const ssize_t got = read(0, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

int main() {
    for (;;) {
        unsigned char head[4];
        if (!ReadAll(reinterpret_cast<char*>(head), 4)) return 0;
        std::string frame(Le32(head), '\0');
        if (!ReadAll(frame.data(), frame.size())) return 0;
        const std::string body = frame.substr(4);  // after the frame cap
        if (body == "hang") pause();
        if (body == "quit") return 3;
        std::string answer(1, '\0');             // verified
        Put32(answer, static_cast<uint32_t>(body.size()));  // score
        answer += std::string("\x01\x00", 2);     // level 1
        Put32(answer, 64);                        // frames
        Put32(answer, 0);                         // mismatch frame
        answer += std::string("\x05\x00", 2) + "1.0.0";
        answer += std::string("\x00\x00", 2);     // no message
        answer += std::string("\x00\x00", 2);     // no identity
        std::string out;
        Put32(out, static_cast<uint32_t>(answer.size()));
        out += answer;
        if (write(0, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return 1;
    }
}
