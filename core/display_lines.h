#pragma once
// How a label splits its caption into display lines: a line feed, a carriage
// return, or either pair of the two (CR LF or LF CR) is one line break. The
// About text uses LF CR pairs, which DrawText on some systems shows as two.

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string_view> SplitDisplayLines(std::string_view text);
