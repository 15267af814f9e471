#pragma once
// Sets one entry of an INI file the way Windows' profile API does, changing
// nothing else: Wine's WritePrivateProfileStringA rewrites the whole file
// (it drops blank lines and the blanks around "="), and the user's engine
// configuration must come back byte for byte.
//
// - The section and key names given lose the spaces around them (only spaces:
//   tabs and other control characters stay).
// - Sections and keys match case-insensitively (ASCII letters) after trimming
//   blanks; the first matching section and the first matching key in it win.
//   Lines starting with ";" (after blanks) are comments and never match.
// - An existing key keeps its line up to and including the "=" and the blanks
//   after it; the rest of the line becomes the value.
// - A missing key goes right after the section's last key line, or, with no
//   key line in the section, after its last non-blank line (header or comment).
// - A missing section is appended as "[section]\r\nkey=value\r\n".
// - CRLF, LF and a lone CR all end a line and stay as they are. New lines end
//   in CRLF; where the change lands on or after a last line without a line
//   break, that line gets a CRLF first.
// - A file starting with FF FE is UTF-16LE and stays so (section, key and value
//   are converted from code page 1252); one that holds nothing but the mark
//   gets a CRLF after it before the appended section. Any other file is taken
//   as ANSI bytes, a UTF-8 byte order mark included, as on Windows.

#include <string>
#include <string_view>

// Returns the file's new bytes. section, key and value are code page 1252.
std::string WriteIniEntry(std::string_view fileBytes, std::string_view section,
                          std::string_view key, std::string_view value);

// `current` with one entry put back as `backup` has it, and every other byte
// kept: the backup's value, exactly as it stands there, or no entry where the
// backup has none. Taking the entry out takes its whole line; when the backup
// has no such section either and nothing but blank lines is left in it, the
// section's header goes too. Found as WriteIniEntry finds it (the first
// matching section, the first matching key in it). Each file keeps its
// encoding; a value moves between an ANSI and a UTF-16LE file through code
// page 1252.
std::string RestoreIniEntry(std::string_view currentBytes, std::string_view backupBytes,
                            std::string_view section, std::string_view key);
