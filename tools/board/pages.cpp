/*
 * Builds complete HTML pages and their style sheet as strings, with no I/O and no state kept
 * between calls. Every page starts with Head, which leaves the body element open; the page
 * function then adds its main panel and the closing tags. RankingPage takes its rows in the order
 * given and passes scores and dates through the small formatting helpers. The player's name is the
 * one free text from a row that reaches the markup, so it goes through EscapeHtml. Class names
 * written here must match the selectors in RankingStyle.
 */
#include "pages.h"

#include <ctime>

namespace board {

namespace {

// The title goes in unescaped, so callers must pass fixed text, as all of them do here. The empty
// "data:," icon keeps browsers from asking the server for a favicon.
std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + title + " – Vantrel Marivolant</title>\n"
           "<link rel=\"icon\" href=\"data:,\">\n"
           "<link rel=\"stylesheet\" href=\"/weltrangliste.css\">\n</head>\n<body>\n";
}

// The day is taken in UTC, like the machine-readable IsoDate beside it, so both name the same day:
// 86399 gives 01.01.1970 here and 1970-01-01T23:59:59Z there.
std::string GermanDate(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r fills the local struct instead of a static one shared between threads.
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%d.%m.%Y", &parts);
    return text;
}

std::string IsoDate(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Puts a dot between groups of three digits, the German way of writing thousands.
std::string Grouped(int64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    // The first group takes the odd digits, or a full three when the length divides evenly, so no
    // dot leads the number: 1234567 has seven digits, starts with "1" and becomes 1.234.567, while
    // 123456 starts with "123".
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out = digits.substr(0, first);
    for (size_t at = first; at < digits.size(); at += 3) out += "." + digits.substr(at, 3);
    return out;
}

}  // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again: a<b&c
// becomes a&lt;b&amp;c. Both kinds of quote are covered, which lets the result stand inside an
// attribute value too. The bytes of multi-byte UTF-8 characters match no case and pass through
// unchanged.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string RankingPage(const std::vector<ScoreRow>& rows) {
    std::string page = Head("Weltrangliste");
    page += "<main class=\"panel\">\n<h1>Weltrangliste</h1>\n"
            "<p class=\"lead\">Die besten 100 Spiele. Der Server hat jedes aus seiner Aufzeichnung "
            "nachgespielt: hier zählt nur, was die Regeln des Spiels ergeben.</p>\n";
    // An empty board gets a sentence in place of a table that would have only a header.
    if (rows.empty()) {
        page += "<p class=\"empty\">Noch hat niemand ein Spiel eingetragen.</p>\n";
    } else {
        page += "<table>\n<thead><tr><th class=\"rank\">Platz</th><th>Name</th>"
                "<th class=\"num\">Punkte</th><th class=\"num\">Level</th><th>Datum</th>"
                "<th><span class=\"hidden\">Wiederholung</span></th></tr></thead>\n<tbody>\n";
        for (const ScoreRow& r : rows) {
            const std::string id = std::to_string(r.id);
            // The gold rows are chosen by the stored rank, not by the position in the list. The id
            // gives each row an anchor, so a link ending in #eintrag-17 jumps to the row with id
            // 17.
            page += std::string("<tr") + (r.rank <= 3 ? " class=\"top\"" : "") + " id=\"eintrag-" + id + "\">";
            page += "<td class=\"rank\">" + std::to_string(r.rank) + ".</td>";
            page += "<td class=\"name\">" + EscapeHtml(r.name) + "</td>";
            page += "<td class=\"num\">" + Grouped(r.score) + "</td>";
            page += "<td class=\"num\">" + std::to_string(r.level) + "</td>";
            page += "<td><time datetime=\"" + IsoDate(r.submittedAt) + "\">" + GermanDate(r.submittedAt) +
                    "</time></td>";
            page += "<td><a class=\"watch\" href=\"/?replay=/api/v1/scores/" + id + "/recording\">Ansehen</a></td>";
            page += "</tr>\n";
        }
        page += "</tbody>\n</table>\n";
    }
    page += "<p class=\"nav\"><a href=\"/\">Zum Spiel</a></p>\n</main>\n</body>\n</html>\n";
    return page;
}

// Needs no rows and touches no database, so it can be built while the store is failing.
std::string UnavailablePage() {
    return Head("Weltrangliste") +
           "<main class=\"panel\">\n<h1>Weltrangliste</h1>\n<p class=\"empty\">Die Weltrangliste ist "
           "gerade nicht erreichbar. Bitte später noch einmal versuchen.</p>\n"
           "<p class=\"nav\"><a href=\"/\">Zum Spiel</a></p>\n</main>\n</body>\n</html>\n";
}

// Only 404 has its own sentence; every other status shares the one about a faulty request, and the
// heading shows the number.
std::string ErrorPage(int status) {
    const std::string text = status == 404 ? "Diese Seite gibt es nicht." : "Die Anfrage ist fehlerhaft.";
    return Head("Fehler") + "<main class=\"panel\">\n<h1>Fehler " + std::to_string(status) +
           "</h1>\n<p class=\"empty\">" + text +
           "</p>\n<p class=\"nav\"><a href=\"/weltrangliste\">Zur Weltrangliste</a></p>\n</main>\n"
           "</body>\n</html>\n";
}

// The raw string ends at the first closing parenthesis followed directly by a double quote, so the
// CSS must not contain that pair. The "hidden" class clips its text to one pixel instead of using
// display: none, which keeps the last column's heading available to screen readers.
std::string RankingStyle() {
    // The game's palette: the pond's teal water and green pads behind a dark bevelled panel
    // with light text and gold for what stands out.
    return R"(:root { color-scheme: dark; }
html { min-height: 100%; }
body {
  margin: 0; padding: 24px 12px; min-height: 100vh; box-sizing: border-box;
  font: bold 16px/1.45 "DejaVu Sans", Verdana, sans-serif; color: #F0F4F8;
  background-color: #0E4D64;
  background-image:
    radial-gradient(circle at 12% 18%, #66BB6A 0 10px, #2E7D32 11px 46px, #1B5E20 47px 50px, transparent 51px),
    radial-gradient(circle at 88% 78%, #66BB6A 0 8px, #2E7D32 9px 38px, #1B5E20 39px 42px, transparent 43px),
    radial-gradient(circle at 80% 12%, #2E7D32 0 24px, #1B5E20 25px 27px, transparent 28px),
    radial-gradient(ellipse at 30% 70%, rgba(79, 179, 191, 0.35), transparent 45%),
    radial-gradient(ellipse at 70% 30%, rgba(19, 124, 139, 0.6), transparent 55%),
    linear-gradient(160deg, #137C8B, #0E4D64 70%);
  background-attachment: fixed;
}
.panel {
  max-width: 640px; margin: 0 auto; padding: 18px 22px 14px;
  background-color: #102A43;
  background-image: repeating-linear-gradient(165deg, transparent 0 14px, rgba(36, 59, 83, 0.55) 14px 16px);
  border: 3px solid #D9E2EC; border-radius: 10px;
  box-shadow: 0 0 0 3px #627D98, inset 2px 2px 0 #243B53, 6px 8px 18px rgba(0, 0, 0, 0.45);
}
h1 {
  margin: 0 0 6px; text-align: center; font-size: 30px; letter-spacing: 1px; color: #FFCA28;
  text-shadow: 2px 2px 0 #212121, -1px -1px 0 #212121, 1px -1px 0 #212121, -1px 1px 0 #212121;
}
.lead { margin: 0 0 14px; text-align: center; color: #29B6F6; font-size: 14px; }
table { width: 100%; border-collapse: collapse; }
th { text-align: left; color: #29B6F6; font-size: 14px; border-bottom: 2px solid #627D98; padding: 4px 6px; }
td { padding: 3px 6px; border-bottom: 1px solid #243B53; }
.num, .rank { text-align: right; font-variant-numeric: tabular-nums; }
.name { overflow-wrap: anywhere; }
tr.top td { color: #FFCA28; }
a { color: #29B6F6; }
a:hover, a:focus { color: #FFCA28; }
a.watch { text-decoration: none; border: 2px solid #627D98; border-radius: 6px; padding: 0 8px; background: #243B53; }
a.watch:hover, a.watch:focus { border-color: #D9E2EC; }
.empty { text-align: center; padding: 24px 0; }
.nav { text-align: center; margin: 14px 0 0; }
.hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
)";
}

}  // namespace board
