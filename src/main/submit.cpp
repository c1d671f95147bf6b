/*
 * Posts one replay recording to a highscore board over plain HTTP and turns the reply into a
 * printed line and an exit code. SubmitToBoard checks the address first, then loads the settings,
 * picks the recording's bytes and the player name that goes with them, and sends both in one
 * request. The bytes are the body and the name is a query parameter. The board's message is then
 * cut out of the JSON reply. A browser build stops just before the request and reports failure.
 */
#include "main/submit.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/settings.h"
#include "core/shell.h"
#include "menues/highscore.h"
#include "platform/textcode.h"
#include "platform/utf8.h"
#include "replay/format.h"
#include "replay/store.h"

#ifndef __EMSCRIPTEN__
#include "platform/httppost.h"
#endif

namespace shell {

namespace {

constexpr int kRows = 5;
constexpr int kSecondsToAnswer = 30;  // the board verifies the game before it answers

// Works byte by byte, so a UTF-8 letter of two bytes becomes two escapes: "ä" (C3 A4) gives
// %C3%A4, a space gives %20.
std::string UrlEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A negative char would be undefined for isalnum and would index outside the hex table.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The row's name as the board takes it: UTF-8, the default name for an empty one.
std::string RowName(int row) {
    const std::string text = SettingsRecord.HighscoreName[row].Get();
    return platform::Utf8FromCp1252(text.empty() ? std::string(menues::DefaultHighscoreName) : text);
}

// The decoded recording only proves that the row has a usable one and is then dropped; what gets
// sent is the file's raw bytes, read separately. The error text is discarded because callers
// simply try the next row.
bool ReadRow(int row, std::vector<uint8_t>& bytes) {
    replay::Recording r;
    if (!replay::LoadRowRecording(row, r)) return false;
    std::string error;
    return replay::ReadRecordingFile(replay::RecordingFolder() + replay::RowFileName(row), false, bytes, error);
}

}  // namespace

bool ParseBoardAddress(const std::string& url, BoardAddress& out, std::string& error) {
    out = BoardAddress{};
    if (url.rfind("https://", 0) == 0) {
        error = "https:// kann das Spiel nicht selbst; bitte die http://-Adresse des Servers nehmen "
                "oder einen Proxy auf diesem Rechner davor setzen.";
        return false;
    }
    if (url.rfind("http://", 0) != 0) {
        error = "Die Adresse der Weltrangliste muss mit http:// beginnen.";
        return false;
    }
    std::string rest = url.substr(7);
    const size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    out.base = slash == std::string::npos ? "" : rest.substr(slash);
    while (!out.base.empty() && out.base.back() == '/') out.base.pop_back();
    // The API path is appended to the base, so a ? or # in it would swallow that path into a query
    // or fragment.
    if (out.base.find_first_of("?#") != std::string::npos || authority.find('@') != std::string::npos) {
        error = "Die Adresse der Weltrangliste darf weder Anmeldedaten noch ? oder # enthalten.";
        return false;
    }
    std::string port;
    // An IPv6 host is full of colons; only the brackets tell where it ends and the port begins.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            error = "Die Adresse der Weltrangliste ist unvollständig.";
            return false;
        }
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                error = "Die Adresse der Weltrangliste ist fehlerhaft.";
                return false;
            }
            port = authority.substr(close + 2);
        }
    } else {
        const size_t colon = authority.find(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    if (out.host.empty()) {
        error = "Die Adresse der Weltrangliste nennt keinen Rechner.";
        return false;
    }
    // A non-empty host means the authority is non-empty too, so back() is valid. "host:" enters
    // here to be refused, while "host" keeps the default port.
    if (!port.empty() || authority.back() == ':') {
        long value = 0;
        for (const char c : port) {
            // Testing the value before each multiplication keeps it at 655359 or less, so a long
            // row of digits cannot overflow.
            if (c < '0' || c > '9' || value > 65535) {
                value = -1;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (port.empty() || value < 1 || value > 65535) {
            error = "Der Port in der Adresse der Weltrangliste ist keine Zahl von 1 bis 65535.";
            return false;
        }
        out.port = static_cast<int>(value);
    }
    return true;
}

// A text search rather than a parser: the first quoted occurrence of the field counts, at whatever
// depth, and a colon and a string must follow it. A string cut off before its closing quote yields
// what was read so far.
std::string JsonText(const std::string& json, const std::string& field) {
    const std::string key = "\"" + field + "\"";
    size_t at = json.find(key);
    if (at == std::string::npos) return {};
    at = json.find_first_not_of(" \t\r\n", at + key.size());
    if (at == std::string::npos || json[at] != ':') return {};
    at = json.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || json[at] != '"') return {};
    std::string out;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        const auto byte = static_cast<unsigned char>(json[at]);
        if (json[at] != '\\') {
            // The answer reaches a terminal: a board's control characters (an escape sequence,
            // say) are dropped, raw or as UTF-8's C1 range.
            if ((byte < 0x20 && byte != '\t') || byte == 0x7F) continue;
            if (byte == 0xC2 && at + 1 < json.size() &&
                static_cast<unsigned char>(json[at + 1]) >= 0x80 &&
                static_cast<unsigned char>(json[at + 1]) <= 0x9F) {
                // Skips the second byte of the pair; the loop's own step then moves on.
                ++at;
                continue;
            }
            out += json[at];
            continue;
        }
        if (++at >= json.size()) break;
        switch (json[at]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (at + 4 >= json.size()) return out;
                const uint32_t c = static_cast<uint32_t>(std::strtoul(json.substr(at + 1, 4).c_str(), nullptr, 16));
                at += 4;
                if ((c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F)) break;
                platform::AppendUtf8(out, c);
                break;
            }
            default: out += json[at];  // \" \\ \/ and the rest as they are
        }
    }
    return out;
}

int SubmitToBoard(const std::string& url, const std::string& file) {
    BoardAddress address;
    std::string error;
    if (!ParseBoardAddress(url, address, error)) {
        std::fprintf(stderr, "marivo: %s\n", error.c_str());
        return 1;
    }
    FindFolders();
    LoadSettings();

    std::vector<uint8_t> bytes;
    int row = -1;
    if (!file.empty()) {
        if (!replay::ReadRecordingFile(file, true, bytes, error)) {
            std::fprintf(stderr, "marivo: %s\n", error.c_str());
            return 1;
        }
        // The file's own row gives the name, when it is one of the table's.
        for (int r = 0; r < kRows && row < 0; ++r) {
            std::vector<uint8_t> rowBytes;
            // Compares contents, not paths, so a copy of a row's recording stored elsewhere still
            // finds its name.
            if (ReadRow(r, rowBytes) && rowBytes == bytes) row = r;
        }
    } else {
        for (int r = 0; r < kRows && row < 0; ++r) {
            if (ReadRow(r, bytes)) row = r;
        }
        if (row < 0) {
            std::fprintf(stderr, "marivo: Keine Zeile der Highscores hat eine Aufzeichnung.\n");
            return 1;
        }
    }
    // A file that matches no row goes out under the first row's name.
    const std::string name = RowName(row < 0 ? 0 : row);
    std::printf("Sende %s (%s) an %s ...\n",
                row < 0 ? file.c_str() : ("die Highscore-Zeile " + std::to_string(row + 1)).c_str(),
                name.c_str(), url.c_str());
    // The request blocks, so the line has to be on the screen before the wait starts.
    std::fflush(stdout);

#ifdef __EMSCRIPTEN__
    std::fprintf(stderr, "marivo: Im Browser sendet die Seite selbst.\n");
    return 1;
#else
    const std::string target = address.base + "/api/v1/scores?name=" + UrlEncoded(name);
    // Built from a range, so zero bytes inside the recording are kept.
    const std::string body(bytes.begin(), bytes.end());
    const platform::HttpAnswer answer =
        platform::HttpPost(address.host, address.port, target, "application/octet-stream", body, kSecondsToAnswer);
    if (answer.status == 0) {
        std::fprintf(stderr, "marivo: %s\n", answer.error.c_str());
        return 1;
    }
    std::string message = JsonText(answer.body, "message");
    if (message.empty()) message = "Der Server antwortete mit Status " + std::to_string(answer.status) + ".";
    // Only 201 counts as stored; any other status, 200 included, goes to stderr with exit code 1.
    if (answer.status == 201) {
        std::printf("%s\n", message.c_str());
        return 0;
    }
    std::fprintf(stderr, "marivo: %s (%d)\n", message.c_str(), answer.status);
    return 1;
#endif
}

}  // namespace shell
