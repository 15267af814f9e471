#pragma once
// The journal beside our backup (UTEngine.ini.tarvelo): what is Tarvelo's and
// what is under way, so that a Tarvelo that comes after one that was ended
// (killed, crashed, logged off) decides from it alone.
//
// - It names our backup by its bytes: a UTEngine.ini.bak whose size and
//   digest differ is never ours, and a journal whose backup is gone or
//   differs is stale and goes quietly.
// - It names the file the Run patched (a link's target where the
//   configuration is a link): the close acts on that file.
// - It announces a write that cannot be one replacing rename (a file held
//   open with write sharing is written in place), with the new bytes already
//   flushed to the temporary file beside it: a later Tarvelo finishes that
//   write, or puts the backup back, and never takes a torn file for the
//   user's.
// - It records the game before it can run (its path and the time before the
//   start), then the started process: no crash leaves a game of ours unknown.
//
// The journal is only ever replaced whole, by a flushed file renamed over it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform.h"

// Bytes as the journal names them: their count and SHA-256.
struct BytesDigest {
    std::uint64_t size = 0;
    std::string sha256;
    bool operator==(const BytesDigest&) const = default;
};
BytesDigest DigestOf(std::string_view bytes);

// A game being started: its file and a time at or before its start.
struct StartingGame {
    std::uint64_t notBefore = 0;
    std::string path;
};

// A write in place under way: the file and the bytes it is to hold.
struct AnnouncedWrite {
    std::string target;
    BytesDigest bytes;
};

struct Journal {
    // Nothing only in a journal of an earlier Tarvelo, which named no bytes:
    // the backup beside it is taken as it is.
    std::optional<BytesDigest> backup;
    std::string config;
    std::optional<StartingGame> starting;
    std::optional<GameProcess> game;
    std::optional<AnnouncedWrite> write;
};

std::string JournalText(const Journal& journal);
// Nothing for text that is no journal, or one cut short or changed.
std::optional<Journal> ParseJournal(std::string_view text);
