// Drives the board's request handling over arbitrary bytes: the HTTP parser, the routes and a
// submission's whole path (name, size, the rules, the store), as one connection's exchange;
// shared by the fuzz target and the board's regression test of the seeds.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "http.h"
#include "options.h"
#include "store.h"
#include "verifier.h"

namespace fuzzdrive {

// Once per process: the board on an SQLite database in memory, verifying in this process,
// with no submission limit (so every input reaches the rules).
inline bool SetUpBoard(std::string& error) {
    board::Options options;
    options.submissionsPerMinute = 0;
    options.verifiers = 0;
    if (!board::StartVerifiers(0, "", 1000, error)) return false;
    if (!board::OpenStore("sqlite::memory:", 1, error)) return false;
    board::PrepareServer(options);
    return true;
}

// One request's bytes in, what went against the interface out (empty when it behaved).
inline std::vector<std::string> DriveBoardRequest(const uint8_t* data, size_t size) {
    std::vector<std::string> faults;
    const std::string answer = board::ExchangeInMemory(std::string(reinterpret_cast<const char*>(data), size));
    if (answer.empty()) return faults;  // nothing readable arrived: the connection just closes
    if (answer.size() < 12 || answer.rfind("HTTP/1.1 ", 0) != 0) {
        faults.push_back("the answer does not begin with a status line");
        return faults;
    }
    const int status = std::atoi(answer.substr(9, 3).c_str());
    if (status < 100 || status > 599) faults.push_back("a status out of range");
    // A fault inside a route ends in the exception handler's 500.
    if (status == 500) faults.push_back("an internal error: " + answer.substr(0, 300));
    const size_t split = answer.find("\r\n\r\n");
    if (split == std::string::npos) {
        faults.push_back("the answer has no end of its head");
        return faults;
    }
    const std::string head = answer.substr(0, split);
    const std::string body = answer.substr(split + 4);
    // An answer to HEAD has the head of a GET's and no body.
    // (The server skips white space before the method and reads it up to any white space, a
    // line end among them.)
    size_t first = 0;
    while (first < size && std::isspace(data[first])) ++first;
    const bool headOnly = size - first >= 4 &&
                          std::string(reinterpret_cast<const char*>(data + first), 4) == "HEAD" &&
                          (size - first == 4 || std::isspace(data[first + 4]));
    // A Range header the HTTP library cannot read is refused (416) before any route, its body
    // cut by the ranges it could read: the status is the answer there.
    if (!headOnly && status != 416 && head.find("Content-Type: application/json") != std::string::npos) {
        const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
        if (j.is_discarded()) {
            faults.push_back("a JSON answer that is no JSON");
        } else if (status >= 400 && (!j.contains("error") || !j.contains("message"))) {
            faults.push_back("an error without its code and message");
        }
    }
    return faults;
}

}  // namespace fuzzdrive
