#pragma once
// SHA-256 of a byte string, as 64 lowercase hex digits. Names our backup by
// its bytes in the journal: the same digest natively and in the exe, with no
// cryptographic provider to load during a Run.

#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view bytes);
