/*
 * Keeps integer settings in QSettings behind the ProfileStore interface, which is all that callers
 * of makeQtProfileStore see. Reads fall back to the caller's default, and writes are flushed one
 * by one.
 */
#include "ui/profile_qt.h"

#include <QSettings>
#include <QString>

namespace tessary {

namespace {

class QtProfileStore : public ProfileStore {
public:
    int getInt(const std::string& section, const std::string& entry, int defaultValue) const override {
        const QVariant value = settings_.value(key(section, entry));
        if (!value.isValid()) {
            return defaultValue;
        }
        bool ok = false;
        const int number = value.toInt(&ok);
        // An entry that exists but does not convert to an integer, such as the text "abc", counts
        // as missing.
        return ok ? number : defaultValue;
    }

    void writeInt(const std::string& section, const std::string& entry, int value) override {
        settings_.setValue(key(section, entry), value);
        // Written at once, so a choice survives a crash.
        settings_.sync();
    }

private:
    static QString key(const std::string& section, const std::string& entry) {
        // The slash makes the section a QSettings group: "View" and "Width" give "View/Width".
        return QString::fromStdString(section) + '/' + QString::fromStdString(entry);
    }

    mutable QSettings settings_{QSettings::NativeFormat, QSettings::UserScope, kProfileOrganization,
                                kProfileApplication};
};

}  // namespace

std::unique_ptr<ProfileStore> makeQtProfileStore() {
    return std::make_unique<QtProfileStore>();
}

}  // namespace tessary
