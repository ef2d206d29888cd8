/*
 * Moves numbers between dialog fields and variables. The show functions format a value into a line
 * edit. The read functions parse the text, and on bad input they show a warning, return the user
 * to the field and give false, leaving the caller's variable untouched. Parsing and formatting use
 * the standard character conversions, so a decimal point is expected whatever the user's locale.
 */
#include "ui/dialog_exchange.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QString>

#include <charconv>
#include <cmath>
#include <limits>

#include "io/number_text.h"

namespace tessary {

namespace {

// %.Ng in the C locale: to_chars with the general format is exactly that.
std::string formatGeneral(double value, int digits) {
    char buf[64];
    // The longest text at 15 digits, with sign, point and exponent, is under 30 characters, so the
    // buffer cannot run out.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    return std::string(buf, res.ptr);
}

// The text with surrounding blanks removed, and a leading '+' that from_chars does not take.
std::string_view numberBody(const std::string& text, bool& empty) {
    // The result is a view into the text passed in, so that string must outlive it.
    std::string_view s(text);
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        empty = true;
        return {};
    }
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    // "+5" becomes "5", while "+-5" keeps its plus and is refused by the parser instead of being
    // read as -5.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') {
        s.remove_prefix(1);
    }
    empty = false;
    return s;
}

void refuse(QWidget* dialog, QLineEdit* edit, const std::string& message) {
    QMessageBox::warning(dialog, QStringLiteral("Tessary"), QString::fromStdString(message));
    // Runs once the message box is closed; with the text selected, typing replaces the bad entry.
    edit->setFocus();
    edit->selectAll();
}

}  // namespace

std::string formatDialogDouble(double value) {
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004.
    return formatGeneral(value, 15);
}
std::string formatDialogFloat(float value) {
    return formatGeneral(value, 6);
}
std::string formatDialogInt(int value) {
    return std::to_string(value);
}

std::optional<double> parseDialogDouble(const std::string& text) {
    bool empty = false;
    const std::string_view s = numberBody(text, empty);
    if (empty) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The whole text must be consumed, so "12abc" is refused. "1e999" fails as out of range, and
    // "inf", which from_chars accepts, is caught by the finite test.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> parseDialogInt(const std::string& text) {
    bool empty = false;
    const std::string_view s = numberBody(text, empty);
    if (empty) {
        return std::nullopt;
    }
    int value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    // "3.5" stops at the point and is refused, not truncated to 3; a value too large for an int is
    // reported through ec.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

std::string enterNumberBetweenText(double low, double high) {
    return "Please enter a number between " + formatGeneral6(low) + " and " + formatGeneral6(high) + ".";
}

bool readDouble(QWidget* dialog, QLineEdit* edit, double& value) {
    const auto v = parseDialogDouble(edit->text().toStdString());
    if (!v) {
        refuse(dialog, edit, kEnterNumberText);
        return false;
    }
    value = *v;
    return true;
}

bool readFloatInRange(QWidget* dialog, QLineEdit* edit, float low, float high, float& value) {
    const auto v = parseDialogDouble(edit->text().toStdString());
    // Checked before narrowing, because converting a double beyond the float range is undefined.
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) {
        refuse(dialog, edit, kEnterNumberText);
        return false;
    }
    // Compared as a float, like the limits. With a low limit of 0.1f, which is slightly above 0.1,
    // a typed 0.1 would fail as a double but equals the limit once narrowed.
    const float f = static_cast<float>(*v);
    if (f < low || f > high) {
        refuse(dialog, edit, enterNumberBetweenText(low, high));
        return false;
    }
    value = f;
    return true;
}

bool readInt(QWidget* dialog, QLineEdit* edit, int& value) {
    const auto v = parseDialogInt(edit->text().toStdString());
    if (!v) {
        refuse(dialog, edit, kEnterIntegerText);
        return false;
    }
    value = *v;
    return true;
}

bool readIntInRange(QWidget* dialog, QLineEdit* edit, int low, int high, const std::string& outOfRange, int& value) {
    // Read into a local first, so a number that parses but is out of range does not reach the
    // caller.
    int v = 0;
    if (!readInt(dialog, edit, v)) {
        return false;
    }
    if (v < low || v > high) {
        refuse(dialog, edit, outOfRange);
        return false;
    }
    value = v;
    return true;
}

void showDouble(QLineEdit* edit, double value) {
    edit->setText(QString::fromStdString(formatDialogDouble(value)));
}
void showFloat(QLineEdit* edit, float value) {
    edit->setText(QString::fromStdString(formatDialogFloat(value)));
}
void showInt(QLineEdit* edit, int value) {
    edit->setText(QString::fromStdString(formatDialogInt(value)));
}

}  // namespace tessary
