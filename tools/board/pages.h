// The ranking page /weltrangliste: plain HTML in the game's colours, no script needed.
#pragma once

#include <string>
#include <vector>

#include "store.h"

namespace board {

// The page listing `rows` (the top of the board), each with a link that plays its recording.
std::string RankingPage(const std::vector<ScoreRow>& rows);
// Its style sheet, served as /weltrangliste.css.
std::string RankingStyle();
// Pages for a database that is away and for other errors outside /api/.
std::string UnavailablePage();
std::string ErrorPage(int status);
// Text made safe for HTML.
std::string EscapeHtml(const std::string& text);

}  // namespace board
