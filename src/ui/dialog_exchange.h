#pragma once
// Moving numbers between dialog fields and their edit boxes, the way every dialog of the
// program does it: values are shown when the dialog opens and read back on OK; a text that
// is not a number (or lies outside a declared range) gets a message, the focus goes to that
// edit and the dialog stays open.
//
// Numbers never follow the user's locale: "0.5" is a half whatever LANG says, and a decimal
// comma is not a number.

#include <optional>
#include <string>

class QLineEdit;
class QWidget;

namespace tessary {

// Text shown for a value: 15 significant digits for doubles, 6 for floats (as %g prints).
std::string formatDialogDouble(double value);
std::string formatDialogFloat(float value);
std::string formatDialogInt(int value);

// Parsing of a whole edit text; surrounding blanks are allowed, nothing else. Values that
// are not finite (overflow, "inf", "nan") and integers beyond 32 bits are refused.
std::optional<double> parseDialogDouble(const std::string& text);
std::optional<int> parseDialogInt(const std::string& text);

// Messages shown for a refused edit.
inline constexpr const char* kEnterNumberText = "Please enter a number.";
inline constexpr const char* kEnterIntegerText = "Please enter an integer.";
std::string enterNumberBetweenText(double low, double high);

// Read-back helpers for OK handlers. Each shows the message as a box over `dialog`, gives
// `edit` the focus with its text selected and returns false when the text is refused.
bool readDouble(QWidget* dialog, QLineEdit* edit, double& value);
bool readFloatInRange(QWidget* dialog, QLineEdit* edit, float low, float high, float& value);
bool readInt(QWidget* dialog, QLineEdit* edit, int& value);
// An integer from `low` to `high`; outside them `outOfRange` is the message.
bool readIntInRange(QWidget* dialog, QLineEdit* edit, int low, int high, const std::string& outOfRange, int& value);

void showDouble(QLineEdit* edit, double value);
void showFloat(QLineEdit* edit, float value);
void showInt(QLineEdit* edit, int value);

}  // namespace tessary
