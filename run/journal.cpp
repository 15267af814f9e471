#include "run/journal.h"

#include <charconv>
#include <vector>

#include "core/game.h"
#include "core/sha256.h"

namespace {

constexpr std::string_view CheckPrefix = "check ";

std::string Heading()
{
    return std::string(EngineBackupName) + " beside this file is Tarvelo's backup of " + EngineConfigName + ".\r\n";
}

template <typename Number>
bool ReadNumber(std::string_view& text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data() || end == text.data() + text.size() || *end != ' ') {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

bool ReadWord(std::string_view& text, std::string& word)
{
    const auto space = text.find(' ');
    if (space == std::string_view::npos || space == 0) {
        return false;
    }
    word = std::string(text.substr(0, space));
    text.remove_prefix(space + 1);
    return true;
}

bool ReadDigest(std::string_view& text, BytesDigest& digest)
{
    return ReadNumber(text, digest.size) && ReadWord(text, digest.sha256) && digest.sha256.size() == 64;
}

std::string DigestText(const BytesDigest& digest) { return std::to_string(digest.size) + ' ' + digest.sha256; }

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return lines;
}

// A journal of an earlier Tarvelo: the heading, then at most a game line.
std::optional<Journal> ParseEarlierJournal(std::string_view text)
{
    Journal journal;
    const std::string heading = Heading();
    if (text.substr(0, heading.size()) != heading) {
        return std::nullopt;
    }
    text.remove_prefix(heading.size());
    if (text.empty()) {
        return journal;
    }
    std::string_view line = text.substr(0, text.find("\r\n"));
    GameProcess game;
    if (text.size() != line.size() + 2 || line.substr(0, 5) != "game " ||
        !(line.remove_prefix(5), ReadNumber(line, game.id)) || !ReadNumber(line, game.created) || line.empty()) {
        return std::nullopt;
    }
    game.path = std::string(line);
    journal.game = game;
    return journal;
}

}  // namespace

BytesDigest DigestOf(std::string_view bytes) { return {bytes.size(), Sha256Hex(bytes)}; }

std::string JournalText(const Journal& journal)
{
    std::string text = Heading();
    if (journal.backup) {
        text += "backup " + DigestText(*journal.backup) + "\r\n";
    }
    text += "config " + journal.config + "\r\n";
    if (journal.starting) {
        text += "starting " + std::to_string(journal.starting->notBefore) + ' ' + journal.starting->path + "\r\n";
    }
    if (journal.game) {
        text += "game " + std::to_string(journal.game->id) + ' ' + std::to_string(journal.game->created) + ' ' +
                journal.game->path + "\r\n";
    }
    if (journal.write) {
        text += "write " + DigestText(journal.write->bytes) + ' ' + journal.write->target + "\r\n";
    }
    // A journal is only replaced whole; the check still tells one that was
    // cut short or changed by hand from one we wrote.
    text += std::string(CheckPrefix) + Sha256Hex(text) + "\r\n";
    return text;
}

std::optional<Journal> ParseJournal(std::string_view text)
{
    const auto check = text.rfind(std::string("\r\n") + std::string(CheckPrefix));
    if (check == std::string_view::npos) {
        return ParseEarlierJournal(text);
    }
    const std::string_view body = text.substr(0, check + 2);
    if (text.substr(check + 2) != std::string(CheckPrefix) + Sha256Hex(body) + "\r\n") {
        return std::nullopt;
    }
    const std::string heading = Heading();
    if (body.substr(0, heading.size()) != heading) {
        return std::nullopt;
    }
    Journal journal;
    bool hasConfig = false;
    for (std::string_view line : Lines(body.substr(heading.size()))) {
        std::string kind;
        if (!ReadWord(line, kind) || line.empty()) {
            return std::nullopt;
        }
        if (kind == "backup") {
            BytesDigest digest;
            // The digest ends the line: read as one followed by a blank.
            const std::string withEnd = std::string(line) + ' ';
            std::string_view cursor(withEnd);
            if (!ReadDigest(cursor, digest) || !cursor.empty()) {
                return std::nullopt;
            }
            journal.backup = digest;
        } else if (kind == "config") {
            journal.config = std::string(line);
            hasConfig = true;
        } else if (kind == "starting") {
            StartingGame starting;
            if (!ReadNumber(line, starting.notBefore) || line.empty()) {
                return std::nullopt;
            }
            starting.path = std::string(line);
            journal.starting = starting;
        } else if (kind == "game") {
            GameProcess game;
            if (!ReadNumber(line, game.id) || !ReadNumber(line, game.created) || line.empty()) {
                return std::nullopt;
            }
            game.path = std::string(line);
            journal.game = game;
        } else if (kind == "write") {
            AnnouncedWrite write;
            if (!ReadDigest(line, write.bytes) || line.empty()) {
                return std::nullopt;
            }
            write.target = std::string(line);
            journal.write = write;
        } else {
            return std::nullopt;
        }
    }
    if (!journal.backup || !hasConfig) {
        return std::nullopt;
    }
    return journal;
}
