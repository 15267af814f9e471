#pragma once
// The program's errors. Every one of them ends in the default error report,
// which shows what() to the user.

#include <stdexcept>
#include <string>

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write to the engine configuration failed.
class EIniFileException : public Error {
public:
    using Error::Error;
};

// A text that should be an integer is not one.
class EConvertError : public Error {
public:
    using Error::Error;
};

// A registry value could not be read as text.
class ERegistryException : public Error {
public:
    using Error::Error;
};

// A message and the system's reason for it as one sentence ("Unable to ...:
// There is not enough space on the disk"); the full stop is the error
// report's to add. The message alone when there is no reason.
std::string WithReason(const std::string& message, std::string reason);

// The message shown by the default error report: a full stop is appended when
// the last character's code is above that of ".".
std::string ErrorReportText(const std::string& message);
